/*
 * Walks a directory tree two levels deep and adds the bytes of each file to the running program's
 * module as a resource. The outer loop takes the type from a folder's name, the inner one the
 * resource name from a file's name, and both pass through ResourceName. The first failure ends the
 * walk with a message that starts with the path concerned; resources added before it stay added.
 */
#include "host/run/resource_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <vector>

#include "host/run/utf_text.h"
#include "platform/win32/kernel.h"
#include "platform/win32/resources.h"

namespace qxrun {

namespace {

namespace fs = std::filesystem;

// "10" and "#10" are the integer 10; the resource calls read "#10" so already.
std::u16string ResourceName(const std::string& entry) {
    // "10" becomes "#10". "#10" contains a character that is not a digit and so passes unchanged,
    // as does a name such as "10a".
    const bool digits =
        !entry.empty() && entry.find_first_not_of("0123456789") == std::string::npos;
    return Utf8ToUtf16(digits ? "#" + entry : entry);
}

bool Hidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

bool ReadAll(const fs::path& path, std::vector<unsigned char>* bytes, std::string* error) {
    std::error_code code;
    const uintmax_t size = fs::file_size(path, code);
    // The size is checked before reading because the caller narrows the byte count to a DWORD. The
    // error code comes first in the message, since the size means nothing when file_size fails.
    if (code || size > std::numeric_limits<DWORD>::max()) {
        *error = path.string() + ": " + (code ? code.message() : "too large for a resource");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened has failbit set without eofbit, which is the state tested
    // here.
    if (!in && !in.eof()) {
        *error = path.string() + ": cannot be read";
        return false;
    }
    return true;
}

}  // namespace

bool LoadResourceFolder(const std::string& folder, std::string* error) {
    std::error_code code;
    fs::directory_iterator types(folder, code);
    if (code) {
        *error = folder + ": " + code.message();
        return false;
    }
    // A null name asks for the executable's own module; that handle is not counted and needs no
    // release.
    HMODULE program = GetModuleHandleW(nullptr);
    for (const fs::directory_entry& type : types) {
        // Skipping comes before the folder test, so a dot file lying beside the type folders does
        // not end the load.
        if (Hidden(type.path())) continue;
        if (!type.is_directory()) {
            *error = type.path().string() + ": not in a type folder (DIR/TYPE/NAME)";
            return false;
        }
        fs::directory_iterator names(type.path(), code);
        if (code) {
            *error = type.path().string() + ": " + code.message();
            return false;
        }
        const std::u16string typeName = ResourceName(type.path().filename().string());
        for (const fs::directory_entry& entry : names) {
            if (Hidden(entry.path())) continue;
            if (!entry.is_regular_file()) {
                *error = entry.path().string() + ": a resource is a file";
                return false;
            }
            std::vector<unsigned char> bytes;
            if (!ReadAll(entry.path(), &bytes, error)) return false;
            const std::u16string name = ResourceName(entry.path().filename().string());
            if (!QxAddModuleResource(program, typeName.c_str(), name.c_str(), 0, bytes.data(),
                                     static_cast<DWORD>(bytes.size()))) {
                *error = entry.path().string() + ": cannot be added as a resource (system error " +
                         std::to_string(GetLastError()) + ")";
                return false;
            }
        }
    }
    return true;
}

}  // namespace qxrun
