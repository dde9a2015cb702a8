// The frame controller of an image strip: frame count and order (loop, reverse, two-ways),
// per-frame durations, the window timer, the slow-down factor kept as a window property and
// the named parameters with their serialized block.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win32/gdi_types.h"

class CDrawParams;
class CVMValue;
class CXString;
class IImageFacade;

class CImageAnimation {
public:
    struct FrameRecord {
        uint32_t flag = 1;
        uint32_t colour = 0xFF00FF;
        uint32_t duration = 0;
    };

    CImageAnimation() = default;
    CImageAnimation(const CImageAnimation&) = delete;
    CImageAnimation& operator=(const CImageAnimation&) = delete;
    virtual ~CImageAnimation();

    bool bIsAnimated() const { return m_nFrameCount > 1; }
    int32_t nGetFrameCount() const { return m_nFrameCount; }
    int32_t nGetCurrentFrame() const { return m_nCurrentFrame; }
    int32_t nGetDirection() const { return m_nDirection; }
    void SetDirection(int32_t direction) { m_nDirection = direction; }
    bool bGetLoop() const { return m_bLoop; }
    void SetLoop(bool loop) { m_bLoop = loop; }
    bool bGetReverse() const { return m_bReverse; }
    void SetReverse(bool reverse) { m_bReverse = reverse; }
    bool bGetTwoWays() const { return m_bTwoWays; }
    void SetTwoWays(bool twoWays) { m_bTwoWays = twoWays; }
    uint32_t nGetDefaultDuration() const { return m_nDefaultDuration; }
    void SetDefaultDuration(uint32_t ms) { m_nDefaultDuration = ms; }
    const std::vector<FrameRecord>& rGetFrames() const { return m_frames; }
    FrameRecord* pGetFrame(int32_t index);  // 0-based, null outside
    uint32_t nGetTimerId() const { return m_nTimerId; }
    UINT_PTR nGetTimer() const { return m_nTimer; }

    // Frame count, fresh records with the default duration when above 1, then Reset.
    void SetFrameCount(int32_t count);
    // Default duration and every record's duration.
    void SetDuration(uint32_t ms);
    void Reset();
    bool bAdvance();
    bool bIsAtEnd() const;

    // "QXSlowFactor" of the animation's window; 1 without a window, property or with 0.
    int32_t nGetSlowFactor() const;
    void SetSlowFactor(int32_t factor);
    // Slow factor x the current frame's duration, saturated at 0x7FFFFFFF.
    uint32_t nGetInterval() const;

    UINT_PTR Start(HWND window, uint32_t timerId, uint32_t interval);
    void Stop();

    // Parameters by index: 0 loop, 1 reverse, 2 two-ways, 3 duration, 4 images X, 5 images Y;
    // type positions 0 to 3: images X, images Y, step, first offset.
    static int32_t nGetParameterCount() { return 6; }
    static int32_t nFindParameter(std::u16string_view name);
    void SetParameterValue(int32_t index, int32_t value);
    bool bGetParameterValue(int32_t index, int32_t* value) const;
    void SetTypeParameter(int32_t position, int32_t value);
    bool bGetTypeParameter(int32_t position, int32_t* value) const;

    // The same as VM values. Booleans and the duration take the value's 32-bit word, type
    // parameters its integer; a value without one leaves the field as it was. Getters answer
    // booleans for 0 to 2 and 32-bit integers otherwise, an empty value for other indexes.
    // Levels: 0 (and below) holds the common parameters 0 to 3; higher levels hold none.
    void SetParameterValue(int32_t index, const CVMValue& value);
    CVMValue& GetParameterValue(CVMValue& out, int32_t index) const;
    void SetParameterValueAt(int32_t level, int32_t index, const CVMValue& value);
    CVMValue& GetParameterValueAt(CVMValue& out, int32_t level, int32_t index) const;
    void SetTypeParameter(int32_t position, const CVMValue& value);
    CVMValue& GetTypeParameter(CVMValue& out, int32_t position) const;
    static int32_t nGetTableParameterCount(int32_t level) { return level <= 0 ? 4 : 0; }
    static int32_t nGetTypeParameterCount() { return 2; }

    // Captions and type names are message texts (empty when the message is missing); false
    // for an index past the tables.
    static bool bGetParameterCaption(int32_t index, CXString& text);
    static int32_t nGetTypeCount() { return 3; }
    static bool bGetTypeName(int32_t index, CXString& text);
    // Whether an animation type drives a target of the runtime's kind: the type is a table
    // index 0 to 2, or its id (1 to 3) with `byId`.
    static bool bIsTypeCompatible(int32_t type, int32_t targetKind, bool byId);

    // Grid columns (images X x step) and rows (images Y) and the strip's 1-based frame.
    struct Target {
        int32_t columns = 1;
        int32_t rows = 1;
        int32_t frame = 1;
    };
    Target GetTarget() const;
    // The draw parameters' frame grid and current frame from GetTarget (the grid resets the
    // current frame first).
    void UpdateTarget(CDrawParams* params) const;

    // Driving another owner's image: advances and shows the next frame on the target (its
    // draw parameters' grid and current frame), invalidating its display rectangle on the
    // window when visible. True without a target; false at the end or without parameters.
    virtual bool OnTimer(HWND window, IImageFacade* target);
    // Kills the running timer (the window is kept); with a target, OnTimer and, when a frame
    // was shown and the animation has a window, the timer set again with the interval given
    // (nGetInterval when 0). Answers 1.
    virtual int32_t Rearm(uint32_t timerId, IImageFacade* target, uint32_t interval);

    // The 40-byte little-endian parameter block.
    std::vector<uint8_t> WriteParameters() const;
    // Reads what the block holds: a missing field keeps its value and ends the reading; a
    // longer block is skipped to its end.
    bool bReadParameters(const uint8_t* data, size_t size);

    void CopyFrom(const CImageAnimation& other);

protected:
    HWND hGetWindow() const { return m_hWindow; }
    // Kills the running timer; the window is kept.
    void KillRunningTimer();
    // The timer set again on the window with `interval` (nGetInterval when 0).
    void SetTimerAgain(uint32_t timerId, uint32_t interval);

private:
    bool bAdvanceOnce();
    void FreeTimer();

    uint32_t m_nDefaultDuration = 300;
    bool m_bLoop = true;
    bool m_bReverse = false;
    bool m_bTwoWays = false;
    int32_t m_nFrameCount = 1;
    int32_t m_nDirection = 0;
    int32_t m_nCurrentFrame = 1;
    std::vector<FrameRecord> m_frames;
    HWND m_hWindow = nullptr;
    uint32_t m_nTimerId = 0;
    UINT_PTR m_nTimer = 0;
    int32_t m_nImagesX = 1;
    int32_t m_nImagesY = 1;
    int32_t m_nStep = 1;
    int32_t m_nFirstOffset = 0;
};
