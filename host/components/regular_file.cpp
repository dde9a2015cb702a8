/*
 * Loads a whole regular file into a string, testing the file type before opening it; an early
 * false leaves the caller's string as it was.
 */
#include "host/components/regular_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qxhost {

bool bReadRegularFile(const std::string& path, std::string* bytes) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace qxhost
