// qxmsggen: packs the module's message texts into the three message blocks, written as the
// module's compiled-in resource table.
//
//   qxmsggen <message_texts.txt> <output.cpp>
//
// Each block is a header record followed by one record per message, sorted by id, and a
// size word of 0: {size u16, id u16, flags u8 (bits 0-1 kind), packed length u16, text}, all
// little-endian. The packing is the identity: the packed bytes are the UTF-8 text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kRecordHeaderSize = 7;
constexpr size_t kMaxRecordsPerBlock = 103;  // the header record included
const char* const kBlockNames[3] = {"10", "12", "other"};

struct Message {
    unsigned id;
    unsigned kind;
    std::string text;
};

bool bFail(const std::string& where, const std::string& why) {
    std::cerr << "qxmsggen: " << where << ": " << why << "\n";
    return false;
}

bool bValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;  // cut short
        for (size_t k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            code = (code << 6) | (t & 0x3F);
        }
        const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

void Put16(std::vector<unsigned char>& out, size_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

bool bAppendRecord(std::vector<unsigned char>& block, unsigned id, unsigned kind,
                   const std::string& text, const std::string& where) {
    const size_t size = kRecordHeaderSize + text.size();
    if (size > 0xFFFF) return bFail(where, "text too long for a record");
    Put16(block, size);
    Put16(block, id);
    block.push_back(static_cast<unsigned char>(kind & 0x03));  // bit 6 clear: UTF-8
    Put16(block, text.size());
    block.insert(block.end(), text.begin(), text.end());
    return true;
}

bool bParse(const char* path, std::vector<Message> (&blocks)[3]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return bFail(path, "cannot be read");
    std::string line;
    int current = -1;
    std::map<unsigned, int> seen[3];
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::string(path) + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            current = -1;
            for (int b = 0; b < 3; ++b)
                if (line == std::string("[block ") + kBlockNames[b] + "]") current = b;
            if (current < 0) return bFail(where, "unknown section " + line);
            continue;
        }
        if (current < 0) return bFail(where, "message outside a [block ...] section");
        std::istringstream fields(line);
        long id = -1, kind = -1;
        if (!(fields >> id >> kind)) return bFail(where, "expected <id> <kind> <text>");
        if (id < 1 || id > 0xFFFF) return bFail(where, "id must be 1 to 65535");
        if (kind < 0 || kind > 3) return bFail(where, "kind must be 0 to 3");
        std::string text;
        std::getline(fields >> std::ws, text);
        if (!bValidUtf8(text)) return bFail(where, "text is not valid UTF-8");
        if (seen[current].count(static_cast<unsigned>(id)))
            return bFail(where, "id " + std::to_string(id) + " appears twice in its block");
        seen[current][static_cast<unsigned>(id)] = number;
        blocks[current].push_back(
            Message{static_cast<unsigned>(id), static_cast<unsigned>(kind), text});
    }
    return true;
}

bool bPack(const std::vector<Message>& messages, int blockIndex,
           std::vector<unsigned char>& block) {
    const std::string where = std::string("block ") + kBlockNames[blockIndex];
    if (messages.size() + 1 > kMaxRecordsPerBlock)
        return bFail(where, "more than " + std::to_string(kMaxRecordsPerBlock - 1) + " messages");
    std::vector<Message> sorted = messages;
    std::sort(sorted.begin(), sorted.end(),
              [](const Message& a, const Message& b) { return a.id < b.id; });
    // The header record is never searched: it only names the block.
    if (!bAppendRecord(block, 0, 0,
                       std::string("qx270zep messages, block ") + kBlockNames[blockIndex], where))
        return false;
    for (const Message& message : sorted)
        if (!bAppendRecord(block, message.id, message.kind, message.text, where)) return false;
    Put16(block, 0);
    return true;
}

void WriteBlock(std::ostream& out, int index, const std::vector<unsigned char>& block) {
    out << "const unsigned char kBlock" << index << "[" << block.size() << "] = {";
    for (size_t i = 0; i < block.size(); ++i) {
        if (i % 16 == 0) out << "\n   ";
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02X,", block[i]);
        out << hex;
    }
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qxmsggen <message_texts.txt> <output.cpp>\n";
        return 2;
    }
    std::vector<Message> messages[3];
    if (!bParse(argv[1], messages)) return 1;
    std::vector<unsigned char> blocks[3];
    for (int b = 0; b < 3; ++b)
        if (!bPack(messages[b], b, blocks[b])) return 1;

    // The blocks are the module's RT_RCDATA resources, one per language group.
    std::ostringstream out;
    out << "// Generated by qxmsggen from the module's message texts. Do not edit.\n"
        << "#include \"foundation/message_blocks.h\"\n"
        << "#include \"foundation/module_resources.h\"\n\n"
        << "namespace {\n\n";
    for (int b = 0; b < 3; ++b)
        WriteBlock(out, b, blocks[b]);
    out << "}  // namespace\n\n"
        << "const QxResource gModuleResources[] = {\n"
        << "    {RT_RCDATA, MAKEINTRESOURCEW(kMessageBlockSpanish), 0, kBlock0, sizeof kBlock0},\n"
        << "    {RT_RCDATA, MAKEINTRESOURCEW(kMessageBlockFrench), 0, kBlock1, sizeof kBlock1},\n"
        << "    {RT_RCDATA, MAKEINTRESOURCEW(kMessageBlockOthers), 0, kBlock2, sizeof kBlock2},\n"
        << "};\n"
        << "const DWORD gModuleResourceCount = sizeof gModuleResources / sizeof "
           "gModuleResources[0];\n";

    const std::string text = out.str();
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    if (!(file << text)) {
        std::cerr << "qxmsggen: " << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
