// A script window as the runtime's window value: the window interface the module asks for the
// native window, holding the control for the length of the call.
#pragma once

#include <atomic>

#include "host/components/image_control.h"
#include "vm/protocol/vm_window.h"

namespace qxrun {

class WindowValue final : public IVMWindow {
public:
    explicit WindowValue(qxhost::ImageControlRef control) : control_(std::move(control)) {}
    int32_t AddRef() override { return ++count_; }
    int32_t Release() override { return --count_; }
    HWND hGetWindow() override { return control_ ? control_.Get()->Window() : nullptr; }

private:
    qxhost::ImageControlRef control_;
    std::atomic<int32_t> count_{1};  // the call's own
};

}  // namespace qxrun
