/*
 * Carries out the script built-ins that make, draw on, read and animate image controls.
 * CallWindowBuiltin picks a handler by name; the handler checks its arguments, throwing
 * ArgumentError with the built-in's name in front, and only then acts on the control or the clock.
 * A control lives on in the ScriptWindow value that new_window returns and later calls receive.
 * The timer clock is shared, so it is not tied to one window argument.
 */
#include "host/run/window_builtins.h"

#include <limits>
#include <string>

#include "host/run/call_arguments.h"
#include "host/run/utf_text.h"
#include "platform/win32/window_timers.h"

namespace qxrun {

namespace {

// Takes the integer alternative alone: a real such as 3.0 or a boolean is refused, not converted.
// The word in `what` names the argument in the message, as in "the width must be an integer, not a
// real".
int32_t IntegerArgument(std::string_view name, const ScriptValue& value, const char* what) {
    const auto* integer = std::get_if<int64_t>(&value);
    if (integer == nullptr)
        throw ArgumentError(std::string(name) + ": the " + what + " must be an integer, not a " +
                            KindName(value));
    // The range is tested on the 64-bit value, because the cast below would cut it: 4294967297
    // would turn into 1.
    if (*integer < std::numeric_limits<int32_t>::min() ||
        *integer > std::numeric_limits<int32_t>::max())
        throw ArgumentError(std::string(name) + ": the " + what + " is out of 32-bit range");
    return static_cast<int32_t>(*integer);
}

ScriptValue NewWindow(std::string_view name, const std::vector<ScriptValue>& arguments) {
    if (arguments.size() != 2) throw ArgumentError(std::string(name) + " takes (width, height)");
    const int32_t width = IntegerArgument(name, arguments[0], "width");
    const int32_t height = IntegerArgument(name, arguments[1], "height");
    std::string reason;
    // Create decides which sizes are acceptable, as just the 32-bit range was checked so far. On
    // failure the reference is empty and `reason` supplies the message.
    qxhost::ImageControlRef control = qxhost::ImageControl::Create(width, height, &reason);
    if (!control) throw ArgumentError(std::string(name) + ": " + reason);
    return ScriptWindow{std::move(control)};
}

ScriptValue WindowPixel(std::string_view name, const std::vector<ScriptValue>& arguments) {
    // The count is tested before arguments[0] is touched. A wrong count and a wrong kind both
    // leave a null pointer and share one message.
    const auto* window = arguments.size() == 3 ? std::get_if<ScriptWindow>(&arguments[0]) : nullptr;
    if (window == nullptr) throw ArgumentError(std::string(name) + " takes (window, x, y)");
    const int32_t x = IntegerArgument(name, arguments[1], "x");
    const int32_t y = IntegerArgument(name, arguments[2], "y");
    qxhost::ImageControl& control = *window->control.Get();
    // Coordinates start at 0, so in a 100 x 50 window (99, 49) is the last pixel and (100, 0) is
    // refused. This must come before the pixel is read.
    if (x < 0 || y < 0 || x >= control.nGetWidth() || y >= control.nGetHeight())
        throw ArgumentError(std::string(name) + ": (" + std::to_string(x) + ", " +
                            std::to_string(y) + ") is outside the " +
                            std::to_string(control.nGetWidth()) + " x " +
                            std::to_string(control.nGetHeight()) + " window");
    return static_cast<int64_t>(control.Pixel(x, y));
}

// Advances the stand-in's clock: due window timers tick (animations step) in order.
ScriptValue RunTimers(std::string_view name, const std::vector<ScriptValue>& arguments) {
    if (arguments.size() != 1) throw ArgumentError(std::string(name) + " takes (milliseconds)");
    const int32_t ms = IntegerArgument(name, arguments[0], "time");
    // The clock takes an unsigned count; -1 would become 4294967295 milliseconds, more than 49
    // days.
    if (ms < 0) throw ArgumentError(std::string(name) + ": the time must not be negative");
    return static_cast<int64_t>(QxAdvanceTimerClock(static_cast<DWORD>(ms)));
}

// Shows an image file, or the bytes of a buffer, on the window; answers its frame count.
ScriptValue ShowImage(std::string_view name, const std::vector<ScriptValue>& arguments) {
    const auto* window = arguments.size() == 2 ? std::get_if<ScriptWindow>(&arguments[0]) : nullptr;
    // The second argument is looked at only once the window is known to be good, so the single
    // test below covers a wrong count, a wrong window and a wrong source.
    const auto* path = window != nullptr ? std::get_if<std::string>(&arguments[1]) : nullptr;
    const auto* buffer = window != nullptr ? std::get_if<ScriptBuffer>(&arguments[1]) : nullptr;
    if (path == nullptr && buffer == nullptr)
        throw ArgumentError(std::string(name) + " takes (window, file name or buffer)");
    qxhost::ImageControl& control = *window->control.Get();
    std::string reason;
    // Exactly one of the two pointers is set here, since a variant holds one alternative, so the
    // buffer is followed only when there is no path. A buffer has no file name and passes an empty
    // one.
    const bool shown = path != nullptr ? control.bShowImageFile(Utf8ToUtf16(*path), &reason)
                                       : control.bShowImageBytes(u"", buffer->bytes, &reason);
    if (!shown) throw ArgumentError(std::string(name) + ": " + reason);
    return static_cast<int64_t>(control.nShownFrameCount());
}

}  // namespace

std::optional<ScriptValue> CallWindowBuiltin(std::string_view name,
                                             const std::vector<ScriptValue>& arguments) {
    // Names must match exactly, case included. An unknown name gives an empty result whatever its
    // arguments, which lets the caller tell it from a known name with bad arguments.
    if (name == "new_window") return NewWindow(name, arguments);
    if (name == "window_pixel") return WindowPixel(name, arguments);
    if (name == "run_timers") return RunTimers(name, arguments);
    if (name == "show_image") return ShowImage(name, arguments);
    return std::nullopt;
}

}  // namespace qxrun
