// System error codes of the file calls that errors.h does not list.
#pragma once

#include "platform/win32/errors.h"

#define ERROR_NOT_READY 21L
#define ERROR_SEEK 25L
#define ERROR_GEN_FAILURE 31L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_BAD_NETPATH 53L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_NOT_LOCKED 158L
#define ERROR_SIGNAL_PENDING 162L
#define ERROR_LOCK_FAILED 167L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_DIRECTORY 267L
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_IO_PENDING 997L
#define ERROR_CANT_RESOLVE_FILENAME 1921L
