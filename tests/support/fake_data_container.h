// A VM data container for the tests of loads and saves through data blocks: it keeps the
// blocks written to it by their two names, reads them back, counts the writes asked of it
// and can be told to refuse them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/data_container.h"

class CFakeDataContainer final : public IDataContainer {
public:
    using Name = std::pair<std::u16string, std::u16string>;

    void ContainerSlot0() override {}
    void ContainerSlot1() override {}
    void ContainerSlot2() override {}
    void ContainerSlot3() override {}
    void ContainerSlot4() override {}
    void ContainerSlot5() override {}
    void ContainerSlot6() override {}
    void ContainerSlot7() override {}
    void ContainerSlot8() override {}
    void ContainerSlot9() override {}
    void ContainerSlot10() override {}
    void ContainerSlot11() override {}
    bool WriteBlock(LPCWSTR first, LPCWSTR second, const void* data, uint32_t size) override {
        ++nWrites;
        if (bRefuseWrites) return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        blocks[{Text(first), Text(second)}].assign(bytes, bytes + size);
        return true;
    }
    bool ReadBlock(LPCWSTR first, LPCWSTR second, const void** data, uint32_t* size) override {
        const auto it = blocks.find({Text(first), Text(second)});
        if (it == blocks.end()) return false;
        *data = it->second.data();
        *size = uint32_t(it->second.size());
        return true;
    }

    std::map<Name, std::vector<uint8_t>> blocks;
    int nWrites = 0;
    bool bRefuseWrites = false;

private:
    static std::u16string Text(LPCWSTR text) { return text != nullptr ? text : u""; }
};
