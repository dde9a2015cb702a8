/*
 * Keeps message texts by id together with a log of the ids asked for, both under one mutex. The
 * VM's callback entry forwards to the table owned by the host, where Answer logs the request and
 * copies the text out.
 */
#include "host/vm/message_table.h"

#include <algorithm>
#include <climits>

#include "host/vm/vm_host.h"

namespace qxhost {

void MessageTable::Set(int32_t messageId, std::u16string text) {
    std::lock_guard lock(mutex_);
    texts_[messageId] = std::move(text);
}

void MessageTable::Remove(int32_t messageId) {
    std::lock_guard lock(mutex_);
    texts_.erase(messageId);
}

void MessageTable::Clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
}

std::optional<std::u16string> MessageTable::Find(int32_t messageId) const {
    std::lock_guard lock(mutex_);
    auto it = texts_.find(messageId);
    if (it == texts_.end()) return std::nullopt;
    // The copy is made under the lock, so a later Set or Remove does not affect it.
    return it->second;
}

int32_t MessageTable::Answer(int32_t messageId, WCHAR* buffer, int32_t size) {
    std::lock_guard lock(mutex_);
    // Logged before the lookup, so ids without a text appear too, and a length query followed by a
    // read logs the id twice.
    requests_.push_back(messageId);
    auto it = texts_.find(messageId);
    if (it == texts_.end() || it->second.empty()) return 0;
    const std::u16string& text = it->second;
    const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    if (buffer == nullptr || size <= 0) return length;
    const int32_t written = std::min(length, size);
    std::copy_n(text.data(), written, buffer);
    // The terminator is written only if room is left, and the full length is returned regardless:
    // "Hello" with size 3 stores "Hel" and returns 5, and size 6 is the smallest that also stores
    // the terminator.
    if (written < size) buffer[written] = u'\0';
    return length;
}

std::vector<int32_t> MessageTable::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void MessageTable::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

int32_t VMMessageCallbackEntry(int32_t messageId, WCHAR* buffer, int32_t size) {
    return Vm().Messages().Answer(messageId, buffer, size);
}

}  // namespace qxhost
