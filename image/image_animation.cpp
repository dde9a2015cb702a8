/*
 * Steps through the frames of an image strip and pushes the shown cell to a draw target. Start
 * binds a window and sets its timer; OnTimer, called directly or through Rearm, moves the frame
 * with bAdvance, and GetTarget turns the frame number into a grid and a cell. Direction, current
 * frame and per-frame records are shared state, and SetFrameCount rewinds them, so setting an
 * image count or the duration by parameter restarts the cycle. The slow factor is a property of
 * the bound window, so it exists only between Start and Stop.
 */
#include "image/image_animation.h"

#include <algorithm>
#include <array>

#include "draw/model/draw_params.h"
#include "foundation/message_texts.h"
#include "foundation/module_def.h"
#include "image/image_facade.h"
#include "platform/win32/user.h"
#include "platform/win32/window_timers.h"
#include "vm/vm_value.h"

namespace {

constexpr char16_t kSlowFactorProperty[] = u"QXSlowFactor";
// The longest period SetTimer accepts (USER_TIMER_MAXIMUM); nGetInterval saturates here.
constexpr uint32_t kLongestInterval = 0x7FFFFFFF;
// Records are allocated per frame: a count past any drawable strip is refused its records.
constexpr int32_t kMostFrames = 65535;
// Parameter indexes below this are rows of kCommonParameters; this one and up are rows of
// kTypeParameters, so index 5 is type position 1.
constexpr int32_t kFirstTypeParameter = 4;

struct ParameterName {
    std::u16string_view french;
    std::u16string_view english;
    int32_t captionId;
};

// The row number is the parameter index that nFindParameter returns and that the switches in
// SetParameterValue and bGetParameterValue test, so rows cannot be reordered alone. The row count
// must also agree with nGetTableParameterCount(0) and kFirstTypeParameter.
constexpr std::array<ParameterName, 4> kCommonParameters{{
    {u"Boucle", u"Loop", 3373},
    {u"Inverse", u"Reverse", 3374},
    {u"AllerRetour", u"Two-Ways", 3375},
    {u"Durée", u"Duration", 3376},
}};
constexpr std::array<ParameterName, 2> kTypeParameters{{
    {u"NombreImageX", u"NumberOfImagesX", 3377},
    {u"NombreImageY", u"NumberOfImagesY", 3378},
}};

struct AnimationType {
    int32_t id;
    std::u16string_view french;
    std::u16string_view english;
    int32_t messageId;
};

// bGetTypeName and bIsTypeCompatible take the row number, which is one less than the id. The row
// count must match nGetTypeCount, which is their only bound check.
constexpr std::array<AnimationType, 3> kTypes{{
    {1, u"Image à animer", u"Talven Animation", 3347},
    {2, u"Défilement", u"Scrolling", 3348},
    {3, u"Clignotement", u"Blinking", 3398},
}};

// The message's text, or an empty text when the message is missing.
void MessageText(int32_t messageId, CXString& text) {
    if (!bGetMessage(gModuleDef, messageId, text)) text = CXString();
}

// Case folding of ASCII and Latin-1 letters, enough for the parameter names.
char16_t Folded(char16_t c) {
    // Upper and lower case lie 0x20 apart in both ranges: É (0xC9) becomes é (0xE9). 0xD7 is the
    // multiplication sign, not a letter, so it stays as it is.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

// The sizes are compared first because this form of std::equal takes no end for b and would read
// past a shorter one.
bool SameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return Folded(x) == Folded(y); });
}

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    // Lowest byte first whatever the host's byte order: 300 (0x12C) is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Bounded little-endian word reading over a block.
class WordReader {
public:
    WordReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool bRead(uint32_t* value) {
        // m_pos never exceeds m_size, so the subtraction cannot wrap. On a short read neither the
        // cursor nor *value changes.
        if (m_size - m_pos < 4) return false;
        *value = static_cast<uint32_t>(m_data[m_pos]) |
                 static_cast<uint32_t>(m_data[m_pos + 1]) << 8 |
                 static_cast<uint32_t>(m_data[m_pos + 2]) << 16 |
                 static_cast<uint32_t>(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return true;
    }
    size_t nPosition() const { return m_pos; }
    // Never before the cursor nor past the data.
    void Seek(size_t start, uint32_t size) {
        // The size is compared with the bytes left after start, rather than adding first, so a
        // huge declared size cannot overflow. start must come from nPosition, which keeps it
        // within the data.
        const size_t target = size > m_size - start ? m_size : start + size;
        m_pos = std::max(m_pos, target);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace

CImageAnimation::~CImageAnimation() {
    // Kills the timer and takes the property off the window, so neither outlives the object.
    Stop();
}

// The pointer is into m_frames, so it is good only until the next SetFrameCount or CopyFrom, which
// rebuild the records.
CImageAnimation::FrameRecord* CImageAnimation::pGetFrame(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_frames.size()) return nullptr;
    return &m_frames[static_cast<size_t>(index)];
}

void CImageAnimation::SetFrameCount(int32_t count) {
    m_nFrameCount = count;
    m_frames.clear();
    // Outside 2 to kMostFrames the count is still kept but m_frames stays empty, and nGetInterval
    // then falls back on the default duration. Durations set on single frames are lost here even
    // when the count is unchanged.
    if (count > 1 && count <= kMostFrames)
        m_frames.assign(static_cast<size_t>(count), FrameRecord{1, 0xFF00FF, m_nDefaultDuration});
    Reset();
}

void CImageAnimation::SetDuration(uint32_t ms) {
    m_nDefaultDuration = ms;
    for (FrameRecord& frame : m_frames)
        frame.duration = ms;
}

void CImageAnimation::Reset() {
    m_nDirection = 0;
    // Frames are numbered from 1, so a reversed cycle begins at the count itself: frame 12 of 12.
    m_nCurrentFrame = m_bReverse ? m_nFrameCount : 1;
}

bool CImageAnimation::bAdvanceOnce() {
    // Direction 0 is the outward leg and 1 the way back. Numbers rise on the outward leg of a
    // normal animation and on the way back of a reversed one.
    const bool up = m_nDirection == (m_bReverse ? 1 : 0);
    if (up && m_nCurrentFrame < m_nFrameCount) {
        ++m_nCurrentFrame;
        return true;
    }
    if (!up && m_nCurrentFrame > 1) {
        --m_nCurrentFrame;
        return true;
    }
    return false;
}

// Three frames forward in a two-ways loop show 1 2 3 2 1 2 3; without two-ways they show 1 2 3 1.
// False means that the cycle has ended and the frame did not move.
bool CImageAnimation::bAdvance() {
    if (bAdvanceOnce()) return true;
    // The turn of a two-ways cycle shows no extra frame.
    if (m_bTwoWays && m_nDirection == 0) {
        m_nDirection = 1;
        if (bAdvanceOnce()) return true;
    }
    if (!m_bLoop) return false;
    Reset();
    // In a one-way loop the rewound frame is itself the next one to show. In a two-ways loop the
    // way back has just shown it, so one more step is taken to avoid showing it twice.
    if (!m_bTwoWays || m_nFrameCount <= 1) return true;
    return bAdvanceOnce();
}

bool CImageAnimation::bIsAtEnd() const {
    if (m_nFrameCount <= 1) return true;
    if (m_bLoop) return false;
    // A two-ways cycle ends only on its way back: with three frames, frame 3 on the outward leg is
    // the turn, and frame 1 with direction 1 is the end.
    if (m_bTwoWays && m_nDirection != 1) return false;
    const bool up = m_nDirection == (m_bReverse ? 1 : 0);
    return m_nCurrentFrame == (up ? m_nFrameCount : 1);
}

int32_t CImageAnimation::nGetSlowFactor() const {
    if (m_hWindow == nullptr) return 1;
    const auto factor =
        static_cast<int32_t>(reinterpret_cast<intptr_t>(GetPropW(m_hWindow, kSlowFactorProperty)));
    return factor != 0 ? factor : 1;
}

// The number itself is stored in the property's handle, so there is no memory to free. A running
// timer keeps its period; the factor counts from the next nGetInterval. Without a window the call
// is dropped.
void CImageAnimation::SetSlowFactor(int32_t factor) {
    if (m_hWindow == nullptr) return;
    RemovePropW(m_hWindow, kSlowFactorProperty);
    SetPropW(m_hWindow, kSlowFactorProperty,
             reinterpret_cast<HANDLE>(static_cast<intptr_t>(factor)));
}

uint32_t CImageAnimation::nGetInterval() const {
    const bool hasRecord = !m_frames.empty() && m_nCurrentFrame >= 1 &&
                           static_cast<size_t>(m_nCurrentFrame) <= m_frames.size();
    // Records are 0-based and frames 1-based, hence the minus one.
    const uint32_t duration = hasRecord
                                  ? m_frames[static_cast<size_t>(m_nCurrentFrame - 1)].duration
                                  : m_nDefaultDuration;
    // A large factor must not wrap to a tiny interval (a flood of ticks).
    const int64_t product = static_cast<int64_t>(nGetSlowFactor()) * duration;
    // With 300 ms and a factor of 14316558 the product is 4294967400, which 32 bits would wrap to
    // 104 ms; here it gives 2147483647. A negative factor gives 0.
    return static_cast<uint32_t>(std::clamp<int64_t>(product, 0, kLongestInterval));
}

UINT_PTR CImageAnimation::Start(HWND window, uint32_t timerId, uint32_t interval) {
    // Restarting goes through Stop, which also removes the slow factor from the old window, so the
    // factor has to be set again after Start.
    if (m_nTimer != 0) Stop();
    Reset();
    if (!bIsAnimated()) return 0;
    // The window is stored before the timer is set because nGetInterval reads the slow factor from
    // it. An interval given by the caller is used as it is, without the factor.
    m_hWindow = window;
    m_nTimerId = timerId;
    m_nTimer = SetTimer(window, timerId, interval != 0 ? interval : nGetInterval(), nullptr);
    return m_nTimer;
}

void CImageAnimation::Stop() {
    if (m_hWindow != nullptr && GetPropW(m_hWindow, kSlowFactorProperty) != nullptr)
        RemovePropW(m_hWindow, kSlowFactorProperty);
    FreeTimer();
    Reset();
    // Cleared last, since removing the property and killing the timer both need the handle.
    m_hWindow = nullptr;
}

// Unlike KillRunningTimer, this also forgets the timer id. m_hWindow must still be the window the
// timer was set on.
void CImageAnimation::FreeTimer() {
    if (m_nTimer == 0) return;
    KillTimer(m_hWindow, m_nTimer);
    m_nTimer = 0;
    m_nTimerId = 0;
}

// Either language matches, in any case: "loop" and "BOUCLE" give 0, "NumberOfImagesY" gives 5. An
// unknown name gives -1, which the setters and getters ignore or refuse.
int32_t CImageAnimation::nFindParameter(std::u16string_view name) {
    for (size_t row = 0; row < kTypeParameters.size(); ++row)
        if (SameName(name, kTypeParameters[row].french) ||
            SameName(name, kTypeParameters[row].english))
            return kFirstTypeParameter + static_cast<int32_t>(row);
    for (size_t row = 0; row < kCommonParameters.size(); ++row)
        if (SameName(name, kCommonParameters[row].french) ||
            SameName(name, kCommonParameters[row].english))
            return static_cast<int32_t>(row);
    return -1;
}

void CImageAnimation::SetParameterValue(int32_t index, int32_t value) {
    switch (index) {
        case 0:
            m_bLoop = value != 0;
            break;
        case 1:
            m_bReverse = value != 0;
            break;
        case 2:
            m_bTwoWays = value != 0;
            break;
        case 3:
            // A negative value becomes a very large unsigned one: -1 turns into 4294967295, which
            // nGetInterval later cuts to its maximum.
            m_nDefaultDuration = static_cast<uint32_t>(value);
            SetFrameCount(m_nFrameCount);  // every record takes the new duration
            break;
        case 4:
        case 5:
            SetTypeParameter(index - kFirstTypeParameter, value);
            break;
        default:
            break;
    }
}

bool CImageAnimation::bGetParameterValue(int32_t index, int32_t* value) const {
    switch (index) {
        case 0:
            *value = m_bLoop ? 1 : 0;
            return true;
        case 1:
            *value = m_bReverse ? 1 : 0;
            return true;
        case 2:
            *value = m_bTwoWays ? 1 : 0;
            return true;
        case 3:
            *value = static_cast<int32_t>(m_nDefaultDuration);
            return true;
        case 4:
        case 5:
            return bGetTypeParameter(index - kFirstTypeParameter, value);
        default:
            return false;
    }
}

void CImageAnimation::SetTypeParameter(int32_t position, int32_t value) {
    switch (position) {
        case 0:
            m_nImagesX = value;
            break;
        case 1:
            m_nImagesY = value;
            break;
        case 2:
            m_nStep = value;
            // Step and first offset choose which cells are shown, not how many frames there are,
            // so they return before the recount and the animation keeps its place.
            return;
        case 3:
            m_nFirstOffset = value;
            return;
        default:
            return;
    }
    // Multiplied in 64 bits because 65536 x 65536 would come out as 0 in 32. A 4 x 3 strip gives
    // 12 frames, and a negative product gives 0, which is not animated.
    const int64_t count = static_cast<int64_t>(m_nImagesX) * m_nImagesY;
    SetFrameCount(static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX)));
}

bool CImageAnimation::bGetTypeParameter(int32_t position, int32_t* value) const {
    switch (position) {
        case 0:
            *value = m_nImagesX;
            return true;
        case 1:
            *value = m_nImagesY;
            return true;
        case 2:
            *value = m_nStep;
            return true;
        case 3:
            *value = m_nFirstOffset;
            return true;
        default:
            return false;
    }
}

// Common indexes run from 0 to 3 and type positions follow them, so index 4 becomes type position
// 0. Other indexes are ignored.
void CImageAnimation::SetParameterValue(int32_t index, const CVMValue& value) {
    const int32_t common = nGetTableParameterCount(0);
    if (index >= 0 && index < common)
        SetParameterValueAt(0, index, value);
    else if (index >= common && index < common + nGetTypeParameterCount())
        SetTypeParameter(index - common, value);
}

CVMValue& CImageAnimation::GetParameterValue(CVMValue& out, int32_t index) const {
    const int32_t common = nGetTableParameterCount(0);
    if (index >= 0 && index < common) return GetParameterValueAt(out, 0, index);
    if (index >= common && index < common + nGetTypeParameterCount())
        return GetTypeParameter(out, index - common);
    return out = CVMValue();
}

void CImageAnimation::SetParameterValueAt(int32_t level, int32_t index, const CVMValue& value) {
    uint32_t word = 0;
    if (level > 0 || index < 0 || index >= nGetTableParameterCount(level) ||
        value.nGetWord(&word) != 0)
        return;
    // The cast to int32_t selects the plain integer overload, which does the storing.
    SetParameterValue(index, static_cast<int32_t>(word));
}

CVMValue& CImageAnimation::GetParameterValueAt(CVMValue& out, int32_t level, int32_t index) const {
    int32_t value = 0;
    if (level > 0 || index < 0 || index >= nGetTableParameterCount(level) ||
        !bGetParameterValue(index, &value))
        return out = CVMValue();
    if (index < 3)
        out.SetBoolean(value);
    else
        out.SetInt32(value);
    return out;
}

void CImageAnimation::SetTypeParameter(int32_t position, const CVMValue& value) {
    int32_t integer = 0;
    if (value.nGetInteger(&integer) == 0) SetTypeParameter(position, integer);
}

CVMValue& CImageAnimation::GetTypeParameter(CVMValue& out, int32_t position) const {
    int32_t value = 0;
    if (!bGetTypeParameter(position, &value)) return out = CVMValue();
    out.SetInt32(value);
    return out;
}

bool CImageAnimation::bGetParameterCaption(int32_t index, CXString& text) {
    const int32_t common = static_cast<int32_t>(kCommonParameters.size());
    const int32_t total = common + static_cast<int32_t>(kTypeParameters.size());
    // A refused index leaves the text untouched; a missing message still answers true, with an
    // empty text.
    if (index < 0 || index >= total) return false;
    MessageText(index < common ? kCommonParameters[static_cast<size_t>(index)].captionId
                               : kTypeParameters[static_cast<size_t>(index - common)].captionId,
                text);
    return true;
}

bool CImageAnimation::bGetTypeName(int32_t index, CXString& text) {
    if (index < 0 || index >= nGetTypeCount()) return false;
    MessageText(kTypes[static_cast<size_t>(index)].messageId, text);
    return true;
}

bool CImageAnimation::bIsTypeCompatible(int32_t type, int32_t targetKind, bool byId) {
    if (!byId) {
        if (type < 0 || type >= nGetTypeCount()) return false;
        // From here on type is an id: table index 1 becomes id 2, which accepts kinds 8 and 3. An
        // unknown id reaches the default and is refused.
        type = kTypes[static_cast<size_t>(type)].id;
    }
    switch (type) {
        case 1:
            return targetKind == 8;
        case 2:
            return targetKind == 8 || targetKind == 3;
        case 3:
            return targetKind == 3;
        default:
            return false;
    }
}

CImageAnimation::Target CImageAnimation::GetTarget() const {
    // Keeps a grid side between 1 and 65535, so a step or image count of zero or less still gives
    // one column or row.
    const auto grid = [](int64_t n) {
        return static_cast<int32_t>(std::clamp<int64_t>(n, 1, 65535));
    };
    Target target;
    target.columns = grid(static_cast<int64_t>(m_nImagesX) * m_nStep);
    target.rows = grid(m_nImagesY);
    // With 4 images across, step 2 and first offset 1, the grid has 8 columns and frame 3 shows
    // cell 1 + 2 x 2 + 1 = 6. The sum is made in 64 bits and then clamped.
    target.frame = static_cast<int32_t>(std::clamp<int64_t>(
        m_nFirstOffset + static_cast<int64_t>(m_nCurrentFrame - 1) * m_nStep + 1, INT32_MIN,
        INT32_MAX));
    return target;
}

void CImageAnimation::UpdateTarget(CDrawParams* params) const {
    if (params == nullptr) return;
    const Target target = GetTarget();
    params->SetFrameGrid(target.columns, target.rows);
    params->nSetCurrentFrame(target.frame);
}

bool CImageAnimation::OnTimer(HWND window, IImageFacade* target) {
    if (target == nullptr) return true;
    // The frame moves before the draw parameters are asked for, so a false answer for missing
    // parameters still leaves the animation one frame further.
    if (!bAdvance()) return false;
    CDrawParamsRef* params = target->pGetDrawParameters();
    if (params == nullptr) return false;
    const Target shown = GetTarget();
    // The grid goes first because setting it resets the current frame.
    params->SetFrameGrid(shown.columns, shown.rows);
    target->SetCurrentFrame(shown.frame);
    if (window != nullptr && IsWindowVisible(window)) {
        RECT display{};
        target->GetDisplayRect(&display);
        // FALSE leaves the background unerased before the repaint.
        InvalidateRect(window, &display, FALSE);
    }
    // Gives back the reference obtained from pGetDrawParameters; the one return between the two is
    // for null, where there is nothing to release.
    params->Release();
    return true;
}

// The window and the timer id are kept, so SetTimerAgain can set a timer on the same window.
void CImageAnimation::KillRunningTimer() {
    if (m_nTimer == 0) return;
    KillTimer(m_hWindow, m_nTimer);
    m_nTimer = 0;
}

void CImageAnimation::SetTimerAgain(uint32_t timerId, uint32_t interval) {
    m_nTimerId = timerId;
    m_nTimer = SetTimer(m_hWindow, timerId, interval != 0 ? interval : nGetInterval(), nullptr);
}

int32_t CImageAnimation::Rearm(uint32_t timerId, IImageFacade* target, uint32_t interval) {
    KillRunningTimer();
    // The timer is set after OnTimer, so a zero interval takes the duration of the frame just
    // shown. The window is tested last, so a Stop made inside OnTimer leaves no new timer behind.
    if (target != nullptr && OnTimer(m_hWindow, target) && m_hWindow != nullptr)
        SetTimerAgain(timerId, interval);
    return 1;
}

std::vector<uint8_t> CImageAnimation::WriteParameters() const {
    std::vector<uint8_t> block;
    PutWord(block, 0);
    // Sizes include their own word: 36 runs from this word, at byte 4, to the end at byte 40, and
    // the 20 below covers itself and the four common fields, bytes 12 to 32.
    PutWord(block, 36);
    PutWord(block, 0);
    PutWord(block, 20);
    PutWord(block, m_bTwoWays ? 1 : 0);
    PutWord(block, m_bLoop ? 1 : 0);
    PutWord(block, m_bReverse ? 1 : 0);
    PutWord(block, m_nDefaultDuration);
    PutWord(block, static_cast<uint32_t>(m_nImagesX));
    PutWord(block, static_cast<uint32_t>(m_nImagesY));
    return block;
}

// Fields are stored as they are read, without SetFrameCount, so the frame count and the records
// stay as they were. A block cut at 24 bytes sets two-ways and loop, then fails on reverse.
bool CImageAnimation::bReadParameters(const uint8_t* data, size_t size) {
    if (data == nullptr) return false;
    WordReader reader(data, size);
    uint32_t word = 0;
    if (!reader.bRead(&word)) return false;
    const size_t blockStart = reader.nPosition();
    uint32_t blockSize = 0;
    if (!reader.bRead(&blockSize) || !reader.bRead(&word)) return false;
    const size_t commonStart = reader.nPosition();
    uint32_t commonSize = 0;
    if (!reader.bRead(&commonSize)) return false;
    uint32_t twoWays = 0, loop = 0, reverse = 0, duration = 0;
    if (!reader.bRead(&twoWays)) return false;
    m_bTwoWays = twoWays != 0;
    if (!reader.bRead(&loop)) return false;
    m_bLoop = loop != 0;
    if (!reader.bRead(&reverse)) return false;
    m_bReverse = reverse != 0;
    if (!reader.bRead(&duration)) return false;
    m_nDefaultDuration = duration;
    // Jumps over common fields beyond the four known ones: a common size of 28 puts the image
    // counts at byte 40 instead of 32. A size smaller than what was read leaves the cursor in
    // place.
    reader.Seek(commonStart, commonSize);
    uint32_t imagesX = 0, imagesY = 0;
    if (!reader.bRead(&imagesX)) return false;
    m_nImagesX = static_cast<int32_t>(imagesX);
    if (!reader.bRead(&imagesY)) return false;
    m_nImagesY = static_cast<int32_t>(imagesY);
    reader.Seek(blockStart, blockSize);
    return true;
}

// Copies settings and records only; the window, the timer and the slow factor stay those of this
// object.
void CImageAnimation::CopyFrom(const CImageAnimation& other) {
    Reset();
    SetFrameCount(static_cast<int32_t>(other.m_frames.size()));
    // The sizes always agree: records exist only for counts from 2 to kMostFrames, and
    // SetFrameCount has just made as many here. The copy then replaces the default durations it
    // filled in.
    std::copy(other.m_frames.begin(), other.m_frames.end(), m_frames.begin());
    m_nDefaultDuration = other.m_nDefaultDuration;
    m_bLoop = other.m_bLoop;
    m_bReverse = other.m_bReverse;
    m_bTwoWays = other.m_bTwoWays;
    m_nImagesX = other.m_nImagesX;
    m_nImagesY = other.m_nImagesY;
    m_nStep = other.m_nStep;
    m_nFirstOffset = other.m_nFirstOffset;
}
