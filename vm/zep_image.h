#pragma once
#include "vm/protocol/zep_image.h"
