/*
 * Keeps a table of library names with their version texts and answers the version calls from it.
 * The size call and the data call each build the binary block afresh from the registered text, so
 * they agree as long as the registration stays the same between them. VerQueryValueW uses no
 * table: it walks the caller's copy of the block and hands out pointers into that copy, which live
 * only as long as the caller's buffer. BlockWriter and ParseNode share one layout, with keys,
 * values and children on four-byte boundaries, so a change to one needs the same change in the
 * other.
 */
#include "platform/win32/version_info.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/kernel.h"

namespace {

using Text = std::u16string;

// Library file names compare without case and without their folder.
Text Key(LPCWSTR name) {
    Text text(name);
    const size_t slash = text.find_last_of(u"\\/");
    // u"C:\\Lib\\GdiPlus.DLL" ends as u"gdiplus.dll". The folder goes first, so a dot in a folder
    // name can't pass for an extension below.
    if (slash != Text::npos) text.erase(0, slash + 1);
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    // u"version" and u"Version.dll" must meet at the same key, so a name without a dot gets the
    // default extension.
    if (text.find(u'.') == Text::npos) text += u".dll";
    return text;
}

struct Registry {
    std::mutex lock;
    std::map<Text, Text> versions;
};
Registry& Versions() {
    // Built on the first call, so static initialisers in other files can register versions
    // whatever order they run in.
    static Registry registry;
    return registry;
}

// ---- Building a block: nodes of {length, value length, type, key, value, children} ----
class BlockWriter {
public:
    // Writes the header, key and value of a node and returns its offset for End. Nodes begun
    // before that End become its children. valueLength counts UTF-16 units for text and bytes
    // otherwise; a container passes null with 0, which inserts nothing.
    size_t Begin(const Text& key, const void* value, uint16_t valueLength, bool text) {
        Align();
        const size_t start = bytes_.size();
        // The length is unknown until the children are written; End fills it in.
        Word(0);
        Word(valueLength);
        Word(text ? 1 : 0);
        for (char16_t c : key)
            Word(c);
        Word(0);
        Align();
        const size_t size = text ? valueLength * 2u : valueLength;
        const auto* p = static_cast<const uint8_t*>(value);
        bytes_.insert(bytes_.end(), p, p + size);
        return start;
    }
    // Call it after the End of every child, as the length runs to the current end of the bytes.
    // Padding before the next sibling is added later, by that sibling's Begin, and so isn't
    // counted. An offset is kept rather than a pointer because the vector may move as it grows.
    void End(size_t start) {
        const auto length = static_cast<uint16_t>(bytes_.size() - start);
        std::memcpy(bytes_.data() + start, &length, 2);
    }
    std::vector<uint8_t> Take() {
        Align();
        return std::move(bytes_);
    }

private:
    void Word(uint16_t w) {
        bytes_.push_back(static_cast<uint8_t>(w));
        bytes_.push_back(static_cast<uint8_t>(w >> 8));
    }
    void Align() {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
    }
    std::vector<uint8_t> bytes_;
};

DWORD Number(const Text& text, size_t* pos) {
    DWORD value = 0;
    while (*pos < text.size() && text[*pos] >= u'0' && text[*pos] <= u'9') {
        value = value * 10 + static_cast<DWORD>(text[*pos] - u'0');
        ++*pos;
    }
    if (*pos < text.size() && text[*pos] == u'.') ++*pos;
    return value;
}

std::vector<uint8_t> BuildBlock(const Text& version) {
    size_t pos = 0;
    // A braced list is evaluated from left to right, which the shared pos relies on; function
    // arguments would have no such order.
    const DWORD parts[4] = {Number(version, &pos), Number(version, &pos), Number(version, &pos),
                            Number(version, &pos)};
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    // Two 16-bit parts share each word: 6.1.7601.17514 gives 0x00060001 here and 0x1DB1446A below.
    fixed.dwFileVersionMS = fixed.dwProductVersionMS = (parts[0] << 16) | (parts[1] & 0xFFFF);
    fixed.dwFileVersionLS = fixed.dwProductVersionLS = (parts[2] << 16) | (parts[3] & 0xFFFF);
    fixed.dwFileFlagsMask = 0x3F;
    fixed.dwFileOS = VOS_NT_WINDOWS32;
    fixed.dwFileType = VFT_DLL;

    BlockWriter w;
    const size_t root = w.Begin(u"VS_VERSION_INFO", &fixed, sizeof fixed, false);
    const size_t strings = w.Begin(u"StringFileInfo", nullptr, 0, true);
    const size_t table = w.Begin(u"040904B0", nullptr, 0, true);
    const Text value = version;
    // The length includes the terminating zero that c_str() supplies: u"6.1" counts 4 units, or 8
    // bytes.
    const size_t entry =
        w.Begin(u"FileVersion", value.c_str(), static_cast<uint16_t>(value.size() + 1), true);
    w.End(entry);
    const size_t product =
        w.Begin(u"ProductVersion", value.c_str(), static_cast<uint16_t>(value.size() + 1), true);
    w.End(product);
    w.End(table);
    w.End(strings);
    const size_t vars = w.Begin(u"VarFileInfo", nullptr, 0, true);
    // The low word is the language and the high word the code page. They must match the table name
    // u"040904B0", since callers build the string path from this value.
    const DWORD translation = 0x04B00409;  // English (United States), Unicode
    const size_t var = w.Begin(u"Translation", &translation, sizeof translation, false);
    w.End(var);
    w.End(vars);
    w.End(root);
    return w.Take();
}

// The block of a library, or empty when it has none or cannot be loaded.
std::vector<uint8_t> BlockOf(LPCWSTR fileName) {
    if (fileName == nullptr) return {};
    Text version;
    {
        // The text is copied out so that the lock ends before LoadLibraryW; std::mutex isn't
        // recursive and would deadlock if loading led back here.
        Registry& r = Versions();
        std::lock_guard<std::mutex> guard(r.lock);
        const auto it = r.versions.find(Key(fileName));
        if (it == r.versions.end()) return {};
        version = it->second;
    }
    // A library the tests made missing has no file to read either.
    HMODULE module = LoadLibraryW(fileName);
    if (module == nullptr) return {};
    FreeLibrary(module);
    return BuildBlock(version);
}

uint16_t ReadWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// All positions are byte offsets from the start of the block. valueBytes is in bytes for text too,
// and end leaves out the padding after the node.
struct Node {
    size_t start = 0;
    size_t end = 0;
    size_t value = 0;
    size_t valueBytes = 0;
    bool text = false;
    size_t children = 0;
    Text key;
};

// Reads the node at start without going beyond limit. On false the node is left as it was.
bool ParseNode(const uint8_t* block, size_t limit, size_t start, Node* node) {
    if (start + 6 > limit) return false;
    const size_t length = ReadWord(block + start);
    // A length below the six header bytes is refused, which also keeps the sibling walk in
    // VerQueryValueW from standing still on a zero length.
    if (length < 6 || start + length > limit) return false;
    node->start = start;
    node->end = start + length;
    const uint16_t valueLength = ReadWord(block + start + 2);
    node->text = ReadWord(block + start + 4) == 1;
    node->key.clear();
    size_t p = start + 6;
    while (p + 2 <= node->end && ReadWord(block + p) != 0) {
        node->key.push_back(static_cast<char16_t>(ReadWord(block + p)));
        p += 2;
    }
    // Skips the key's zero and rounds up to four: for the 15-unit root key p is 36, so the value
    // starts at 40.
    p = (p + 2 + 3) & ~size_t{3};
    node->value = p;
    node->valueBytes = node->text ? valueLength * 2u : valueLength;
    // A shortened block can end inside a value; only the bytes within the node are reported, or 0
    // if the value would start beyond it.
    if (node->value + node->valueBytes > node->end)
        node->valueBytes = node->value < node->end ? node->end - node->value : 0;
    node->children = (node->value + node->valueBytes + 3) & ~size_t{3};
    return true;
}

bool SameKey(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// Setting a name again replaces its text, and removing an unknown name still answers TRUE.
QX_PLATFORM_API BOOL QxSetStandInFileVersion(LPCWSTR libraryName, LPCWSTR fileVersion) {
    if (libraryName == nullptr) return FALSE;
    Registry& r = Versions();
    std::lock_guard<std::mutex> guard(r.lock);
    if (fileVersion == nullptr) {
        r.versions.erase(Key(libraryName));
    } else {
        r.versions[Key(libraryName)] = fileVersion;
    }
    return TRUE;
}

QX_PLATFORM_API DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
    if (handle != nullptr) *handle = 0;
    const std::vector<uint8_t> block = BlockOf(fileName);
    if (block.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(block.size());
}

QX_PLATFORM_API BOOL WINAPI GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data) {
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<uint8_t> block = BlockOf(fileName);
    if (block.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Six bytes hold the three header words, the least that ParseNode accepts.
    if (size < 6) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // A short buffer takes the beginning of the block; its length says how much is there.
    const size_t copied = std::min<size_t>(size, block.size());
    std::memcpy(data, block.data(), copied);
    if (copied < block.size()) {
        // The root's length must match what was copied, because VerQueryValueW takes it as the
        // limit for its reads.
        const auto length = static_cast<uint16_t>(copied);
        std::memcpy(data, &length, 2);
    }
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer,
                                           UINT* length) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr) return FALSE;
    const auto* bytes = static_cast<const uint8_t*>(block);
    Node node;
    if (!ParseNode(bytes, ReadWord(bytes), 0, &node)) return FALSE;
    const Text path(subBlock);
    size_t pos = 0;
    while (pos < path.size()) {
        // Leading, doubled and trailing backslashes are skipped, so u"\\" and an empty path both
        // answer the root with its fixed information.
        while (pos < path.size() && path[pos] == u'\\')
            ++pos;
        if (pos >= path.size()) break;
        size_t next = path.find(u'\\', pos);
        if (next == Text::npos) next = path.size();
        const Text key = path.substr(pos, next - pos);
        pos = next;
        size_t child = node.children;
        bool found = false;
        // Parsed apart from node, whose end still bounds the search through the siblings.
        Node candidate;
        while (child < node.end && ParseNode(bytes, node.end, child, &candidate)) {
            if (SameKey(candidate.key, key)) {
                found = true;
                break;
            }
            child = (candidate.end + 3) & ~size_t{3};
        }
        if (!found) return FALSE;
        node = candidate;
    }
    *buffer = const_cast<uint8_t*>(bytes + node.value);
    if (length != nullptr) {
        *length = static_cast<UINT>(node.text ? node.valueBytes / 2 : node.valueBytes);
    }
    // A container without a value, such as u"\\StringFileInfo", answers FALSE although *buffer and
    // *length have been set; the root always counts as found.
    return node.valueBytes > 0 || node.start == 0 ? TRUE : FALSE;
}
