/*
 * Runs two script functions on byte buffers: one replaces a file with a buffer's contents, the
 * other copies a program resource into a new buffer. CallBufferBuiltin picks the function by name,
 * and an empty optional tells its caller that the name is neither of them. Both functions check
 * the number and kind of their arguments before acting, and the errors thrown here start with the
 * function's name.
 */
#include "host/run/buffer_builtins.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/run/call_arguments.h"
#include "host/run/utf_text.h"
#include "platform/win32/kernel.h"
#include "platform/win32/resources.h"

namespace qxrun {

namespace {

// Written beside the target and renamed over it once complete, so that a failed write leaves
// no half-written file.
void WriteFile(std::string_view name, const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string partial = path + ".partial";
    // Does not return. The reason is read first, because removing the partial file may change
    // errno.
    auto fail = [&](const char* what) {
        const std::string reason = std::strerror(errno);
        std::remove(partial.c_str());
        throw ArgumentError(std::string(name) + ": cannot " + what + " " + path + ": " + reason);
    };
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) fail("write");
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fflush hands the stdio buffer to the system and fsync waits for the disk, both before the
    // rename, so that the target is not replaced by data still on its way.
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose stands first in the condition so that the file is closed even after a failed write.
    if (std::fclose(file) != 0 || !written || !flushed) fail("write");
    if (std::rename(partial.c_str(), path.c_str()) != 0) fail("replace");
}

ScriptValue SaveFile(std::string_view name, const std::vector<ScriptValue>& arguments) {
    const auto* buffer = arguments.size() == 2 ? std::get_if<ScriptBuffer>(&arguments[0]) : nullptr;
    const auto* path = arguments.size() == 2 ? std::get_if<std::string>(&arguments[1]) : nullptr;
    if (buffer == nullptr || path == nullptr || path->empty())
        throw ArgumentError(std::string(name) + " takes (buffer, \"path\")");
    WriteFile(name, *path, buffer->bytes);
    return true;
}

// An integer id or a text, as the resource calls take them.
struct ResourceId {
    std::u16string text;
    int64_t number = 0;
    bool integer = false;

    // The pointer for a text id leads into this object, which must therefore outlive the call that
    // uses it.
    LPCWSTR Get() const { return integer ? MAKEINTRESOURCEW(number) : text.c_str(); }
    std::string Describe() const {
        return integer ? "#" + std::to_string(number) : Utf16ToUtf8(text);
    }
};

ResourceId ResourceArgument(std::string_view name, const ScriptValue& value, const char* what) {
    ResourceId id;
    if (const auto* integer = std::get_if<int64_t>(&value)) {
        // Windows passes integer ids inside the pointer argument, in its low 16 bits, and zero
        // would be a null pointer.
        if (*integer < 1 || *integer > 0xFFFF)
            throw ArgumentError(std::string(name) + ": an integer " + what + " is from 1 to 65535");
        id.integer = true;
        id.number = *integer;
    } else if (const auto* text = std::get_if<std::string>(&value);
               text != nullptr && !text->empty()) {
        id.text = Utf8ToUtf16(*text);
    } else {
        throw ArgumentError(std::string(name) + ": the " + what +
                            " is an integer or a text, not a " + KindName(value));
    }
    return id;
}

ScriptValue Resource(std::string_view name, const std::vector<ScriptValue>& arguments) {
    if (arguments.size() != 2) throw ArgumentError(std::string(name) + " takes (type, name)");
    const ResourceId type = ResourceArgument(name, arguments[0], "type");
    const ResourceId id = ResourceArgument(name, arguments[1], "name");
    HMODULE program = GetModuleHandleW(nullptr);
    // The script gives the type first, while FindResourceW takes the name first.
    HRSRC found = FindResourceW(program, id.Get(), type.Get());
    HGLOBAL loaded = found != nullptr ? LoadResource(program, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr)
        throw ArgumentError(std::string(name) + ": the program has no resource " + id.Describe() +
                            " of type " + type.Describe() + " (system error " +
                            std::to_string(GetLastError()) + ")");
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copied, because the locked memory belongs to the program's resources and not to the script.
    return ScriptBuffer{std::vector<uint8_t>(bytes, bytes + SizeofResource(program, found))};
}

}  // namespace

std::optional<ScriptValue> CallBufferBuiltin(std::string_view name,
                                             const std::vector<ScriptValue>& arguments) {
    if (name == "save_file") return SaveFile(name, arguments);
    if (name == "resource") return Resource(name, arguments);
    return std::nullopt;
}

}  // namespace qxrun
