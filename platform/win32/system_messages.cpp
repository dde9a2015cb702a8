// Short English texts of the system error codes the stand-in sets.
#include "platform/win32/system_messages.h"

#include "platform/win32/errors.h"

namespace qx::platform {

namespace {

// Turns a system error code into a fixed English text. The lookup walks a constant table from the
// top and hands back a pointer to the matching literal, so nothing is allocated, formatted or
// copied. No state changes after compilation, so calls may come from several threads and in any
// order.
struct SystemMessage {
    DWORD code;
    const WCHAR* text;
};

// Rows need no sorting, because the lookup is a plain scan; if a code stood twice, the upper row
// would win. Each literal carries its own CR LF, as the lookup adds nothing, so a new row must end
// the same way.
constexpr SystemMessage kSystemMessages[] = {
    {ERROR_SUCCESS, u"The operation succeeded.\r\n"},
    {ERROR_INVALID_FUNCTION, u"The function is not valid for this request.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The file could not be found.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The path could not be found.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, u"Too many files are open.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access was refused.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is not valid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory is available for this command.\r\n"},
    {ERROR_INVALID_DATA, u"The data are not valid.\r\n"},
    {ERROR_OUTOFMEMORY, u"Not enough memory is available to finish this operation.\r\n"},
    {ERROR_NOT_SAME_DEVICE, u"The file cannot be moved to another disk drive.\r\n"},
    {ERROR_NO_MORE_FILES, u"No more files match.\r\n"},
    {ERROR_WRITE_PROTECT, u"The medium is write-protected.\r\n"},
    {ERROR_SHARING_VIOLATION, u"The file is in use by another process and cannot be opened.\r\n"},
    {ERROR_LOCK_VIOLATION, u"Another process has locked a part of the file.\r\n"},
    {ERROR_HANDLE_EOF, u"The end of the file was reached.\r\n"},
    {ERROR_NOT_SUPPORTED, u"This request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, u"The file already exists.\r\n"},
    {ERROR_INVALID_PARAMETER, u"A parameter is not valid.\r\n"},
    {ERROR_BROKEN_PIPE, u"The pipe was closed.\r\n"},
    {ERROR_DISK_FULL, u"The disk has no space left.\r\n"},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not available on this system.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area given to the call is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The file name, directory name or volume label is malformed.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The procedure could not be found.\r\n"},
    {ERROR_NEGATIVE_SEEK, u"The file position cannot move before the start of the file.\r\n"},
    {ERROR_MR_MID_NOT_FOUND, u"No text exists for this message number.\r\n"},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty.\r\n"},
    {ERROR_BAD_PATHNAME, u"The path is not valid.\r\n"},
    {ERROR_ALREADY_EXISTS, u"The file cannot be created because it already exists.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, u"The file name or extension is too long.\r\n"},
    {ERROR_MORE_DATA, u"More data are available.\r\n"},
    {ERROR_INVALID_FLAGS, u"The flags are not valid.\r\n"},
    {ERROR_NO_UNICODE_TRANSLATION,
     u"The text holds a character with no mapping in the target code page.\r\n"},
    {ERROR_RESOURCE_DATA_NOT_FOUND, u"The image file holds no resource section.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, u"The resource type is not in the image file.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, u"The resource name is not in the image file.\r\n"},
};

}  // namespace

// The result points at a string literal that lasts as long as the program's code is loaded; the
// caller must neither change nor free it.
const WCHAR* SystemMessageText(DWORD code) {
    for (const auto& message : kSystemMessages) {
        // ERROR_INVALID_HANDLE, for example, runs past the rows above it and returns "The handle
        // is not valid." with its line end.
        if (message.code == code) return message.text;
    }
    // Callers must test for null before using the text. Success is not such a case: ERROR_SUCCESS
    // has a row of its own.
    return nullptr;
}

}  // namespace qx::platform
