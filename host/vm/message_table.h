// The message texts the VM answers through the message callback it hands the module.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace qxhost {

// Texts by message id, empty unless a test fills it. Every question is recorded.
class MessageTable {
public:
    void Set(int32_t messageId, std::u16string text);
    void Remove(int32_t messageId);
    void Clear();
    std::optional<std::u16string> Find(int32_t messageId) const;

    // The callback's answer: 0 when there is no text; otherwise the text's full length, with
    // at most `size` units written to `buffer` and a terminator after them when there is room.
    int32_t Answer(int32_t messageId, WCHAR* buffer, int32_t size);

    // Message ids asked through Answer, in order.
    std::vector<int32_t> Requests() const;
    void ClearRequests();

private:
    mutable std::mutex mutex_;
    std::map<int32_t, std::u16string> texts_;
    std::vector<int32_t> requests_;
};

// The VM's message callback (qx::vm::VMMessageCallback): answers from the table of the
// process-wide VM.
int32_t VMMessageCallbackEntry(int32_t messageId, WCHAR* buffer, int32_t size);

}  // namespace qxhost
