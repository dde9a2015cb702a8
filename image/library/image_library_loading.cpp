// The manager's loaders: each opens a stream of its own over the source and hands it to the
// decoding pipeline; every stream is released before the loader returns.
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "foundation/container_stream.h"
#include "foundation/file_system.h"
#include "foundation/mem_block.h"
#include "foundation/memory_stream.h"
#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "image/image.h"
#include "image/image_types.h"
#include "image/library/image_library.h"
#include "image/library/image_reader.h"
#include "image/library/memory_stream_copy.h"
#include "platform/win32/files.h"
#include "platform/win32/resources.h"

namespace {

// Other users may keep the source open for reading or writing while it is being loaded.
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// A new stream of type T held by `holder` (streams are made with a count of 0: the holder's
// reference is the only one). Null when memory is short.
template <typename T, typename... Args>
T* pHoldNew(CStreamHolder& holder, Args&&... args) {
    // The pointer answered is only borrowed. It is good for filling the stream while the holder
    // lives and must not be released by the caller.
    T* stream = new (std::nothrow) T(std::forward<Args>(args)...);
    if (stream != nullptr) holder.Attach(stream);
    return stream;
}

bool bOpenForReading(CStreamHolder& holder, LPCWSTR name) {
    // The memory loaders fill or attach their stream before they call this. The name may be null,
    // as it is for resources.
    return holder.bOpen(name, GENERIC_READ, kShareReadWrite, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
                        nullptr);
}

// The stream's own report of a failed open, or 610001 when the stream gave none.
void ReportOpenFailure(CStreamHolder& holder, CXError* error) {
    if (error == nullptr) return;
    const CXError* reason = holder.pGetError();
    // The stream may report into the very object the caller passed, and that one must not be
    // copied onto itself. A report that holds no error falls through to 610001.
    if (reason != nullptr && reason != error && reason->bIsError()) {
        error->CopyAll(*reason);
        return;
    }
    error->SetError(gModuleDef, kErrorImageNotLoaded);
}

// A file that cannot be read: 610001 with the reason nested, whose first line (the system's
// reason with the path) joins the message.
void ReportFileNotRead(CXError* error, CXError& reason) {
    if (error == nullptr) return;
    error->SetError(gModuleDef, kErrorImageNotLoaded);
    error->AddNestedError(reason, false, false);
}

// Message 4684 with the path, and the path as the error's file name.
void AddSourceName(CXError* error, LPCWSTR path) {
    if (error == nullptr) return;
    // A null path is reported as an empty text, so neither the message nor the parameter receives
    // a null pointer.
    LPCWSTR name = path != nullptr ? path : u"";
    error->AddMessage(gModuleDef, kMsgImageSourceName, name);
    error->nSetParam(kErrorParamFileName, name);
}

std::u16string DecimalText(uintptr_t value) {
    std::u16string digits;
    // Digits come out lowest first and are put in front: 305 gives "5", "05", "305". The loop
    // tests at its end so that 0 gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

// A resource name or type as text: "#<id>" for the integer forms.
std::u16string ResourceText(LPCWSTR name) {
    const auto value = reinterpret_cast<uintptr_t>(name);
    if (value == 0) return u"";
    // Win32 passes integer ids in the pointer itself, with everything above the low 16 bits zero.
    // Such a value must not be read as a string: 101 becomes "#101", while a larger value is a
    // real pointer and is copied as text.
    if ((value >> 16) != 0) return std::u16string(name);
    return u"#" + DecimalText(value);
}

std::u16string HexText(uintptr_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string digits;
    // Works like DecimalText, four bits at a time: 0x1A0 yields 0, A, 1 and so "0x1A0"; a null
    // module gives "0x0".
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return u"0x" + digits;
}

}  // namespace

bool CImageLibrary::bOpenFileStream(LPCWSTR path, CStreamHolder** holder, CXError* error) {
    if (holder == nullptr) return false;
    // The old holder is destroyed and the caller's pointer cleared before the path is looked at,
    // so every failure below leaves null there and no copy of the old pointer may be used after
    // the call.
    std::unique_ptr<CStreamHolder>(std::exchange(*holder, nullptr)).reset();
    if (path == nullptr || *path == 0) {
        if (error != nullptr) error->SetError(gModuleDef, kErrorImageNotLoaded);
        return false;
    }
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD lastError = 0;
    CXError reason(kModuleNumber);
    // The attributes are read before the open: a path that cannot be queried is reported with the
    // system's reason, and a directory is turned away without trying to open it.
    if (!bGetFileAttributes(path, &attributes, &lastError, &reason)) {
        ReportFileNotRead(error, reason);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (error != nullptr) error->SetError(gModuleDef, kErrorImageNotLoaded);
        return false;
    }
    std::unique_ptr<CStreamHolder> file(new (std::nothrow) CStreamHolder());
    if (!file) return false;
    // Existing files only: a load never leaves a file behind.
    if (!bOpenForReading(*file, path)) {
        CXError* streamError = file->pGetError();
        if (streamError != nullptr && streamError->bIsError()) {
            // The report is rebuilt in a copy, because the stream's own error belongs to `file`.
            // The reason line is taken before InsertMessage changes the messages it is read from.
            CXError opened(kModuleNumber, *streamError, false);
            const std::u16string why = SystemReasonLine(opened);
            opened.InsertMessage(gModuleDef, kMsgGetAttributesFailed,
                                 static_cast<uintptr_t>(attributes), path, why.c_str());
            ReportFileNotRead(error, opened);
        } else {
            ReportOpenFailure(*file, error);
        }
        return false;
    }
    *holder = file.release();
    // The caller now owns the holder and has to delete it; both file loaders put it into a
    // unique_ptr at once.
    return true;
}

CImage* CImageLibrary::pLoadFromFile(LPCWSTR path, CXError* error) {
    CStreamHolder* opened = nullptr;
    CImage* image = nullptr;
    if (bOpenFileStream(path, &opened, error)) {
        std::unique_ptr<CStreamHolder> file(opened);
        image = pLoadFromStream(file.get(), kSourceFile, error);
    }
    // Reached for a failed open and a failed decoding alike, so both name the path. When the
    // fallback delivers the image, no name is added, but the error still holds the first decoder's
    // report: judge success by the pointer, not by the error.
    if (image == nullptr) AddSourceName(error, path);
    return image;
}

CImage* CImageLibrary::pLoadFromMemory(LPCWSTR name, const void* data, uint32_t size,
                                       CXError* error) {
    if (data == nullptr) return nullptr;
    CStreamHolder holder;
    CMemoryStreamCopy* memory = pHoldNew<CMemoryStreamCopy>(holder);
    // A failed copy gives null without a report; the holder releases the stream on the way out.
    if (memory == nullptr || !memory->bCopy(data, size)) return nullptr;
    if (!bOpenForReading(holder, name)) {
        ReportOpenFailure(holder, error);
        return nullptr;
    }
    // The holder ends with this function, so a codec must take what it needs during the load and
    // not keep the stream.
    return pLoadFromStream(&holder, kSourceNamedMemory, error);
}

CImage* CImageLibrary::pLoadWithReader(IImageReader* reader, LPCWSTR name1, LPCWSTR name2,
                                       CXError* error) {
    if (reader == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kErrorImageNotLoaded);
        return nullptr;
    }
    CStreamHolder holder;
    CMemoryStreamCopy* memory = pHoldNew<CMemoryStreamCopy>(holder);
    if (memory == nullptr) return nullptr;
    STDataRequest request;
    request.pName1 = name1;
    request.pName2 = name2;
    // The reader writes straight into the stream's own block, which saves a second copy. The
    // stream has to take the block over afterwards, once its final size is known.
    request.pBlock = memory->pGetBlock();
    if (!reader->bFetch(&request, error)) return nullptr;
    // The size is tested first, so an empty block never reaches bTakeBlock.
    if (memory->pGetBlock()->nGetSize() <= 0 || !memory->bTakeBlock()) return nullptr;
    if (!bOpenForReading(holder, name2 != nullptr ? name2 : name1)) {
        ReportOpenFailure(holder, error);
        return nullptr;
    }
    return pLoadFromStream(&holder, kSourceNamedMemory, error);
}

CImage* CImageLibrary::pLoadFromDataBlock(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                          CXError* error) {
    if (container == nullptr) {
        if (error != nullptr) error->SetError(gModuleDef, kErrorImageNotLoaded);
        return nullptr;
    }
    CStreamHolder holder;
    if (pHoldNew<CXContainerStream>(holder, container, name1, name2) == nullptr) return nullptr;
    // Both names went to the stream when it was made; the open itself uses name 1.
    if (!holder.bOpen(name1, GENERIC_READ, kShareReadWrite, OPEN_EXISTING, 0, nullptr)) {
        ReportOpenFailure(holder, error);
        return nullptr;
    }
    return pLoadFromStream(&holder, kSourceVMDataBlock, error);
}

CImage* CImageLibrary::pLoadFromResource(HMODULE module, LPCWSTR name, LPCWSTR type,
                                         CXError* error) {
    // Each step runs only if the one before it succeeded, so a size of 0 stands for every failure:
    // resource not found, not loaded, not locked, or empty.
    HRSRC resource = FindResourceW(module, name, type);
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = bytes != nullptr ? SizeofResource(module, resource) : 0;
    if (size == 0) {
        if (error != nullptr) {
            // The texts are held in locals because the message call gets bare pointers into them.
            // Module 0x400000, id 101 and type RT_BITMAP read "0x400000", "#101" and "#2".
            const std::u16string moduleText = HexText(reinterpret_cast<uintptr_t>(module));
            const std::u16string nameText = ResourceText(name);
            const std::u16string typeText = ResourceText(type);
            error->SetLevel(2);
            error->AddTraceMessage(gModuleDef, kMsgResourceNotLoaded, moduleText.c_str(),
                                   nameText.c_str(), typeText.c_str());
        }
        return nullptr;
    }
    CStreamHolder holder;
    CXMemoryStream* memory = pHoldNew<CXMemoryStream>(holder);
    if (memory == nullptr) return nullptr;
    // Read in place: the resource's bytes stay the system's.
    memory->bAttach(bytes, size);
    // Opened without a name, so there is no extension to help in finding the type.
    if (!bOpenForReading(holder, nullptr)) {
        ReportOpenFailure(holder, error);
        return nullptr;
    }
    // A bitmap resource is a packed DIB, which detection by content never names.
    const int32_t imageType =
        type == RT_BITMAP ? kImageTypeBmp : nDetectType(&holder, kSourcePackedDib, nullptr);
    // If detection found nothing, type 0 lets pDecodeWithType choose for the kind. It also rewinds
    // the stream, which detection may have moved, and it does not try the fallback library.
    return pDecodeWithType(&holder, imageType, kSourcePackedDib, error);
}

CImage* CImageLibrary::pLoadInfoFromNamedMemory(LPCWSTR name, const void* data, uint32_t size,
                                                CXError* error) {
    if (data == nullptr) return nullptr;
    CStreamHolder holder;
    CXMemoryStream* memory = pHoldNew<CXMemoryStream>(holder);
    if (memory == nullptr) return nullptr;
    // Read in place: a stream opened for reading never writes through the caller's bytes.
    memory->bAttach(const_cast<void*>(data), size);
    // No copy is made here, unlike in pLoadFromMemory, so the caller's bytes must stay valid and
    // unchanged until this function returns.
    if (!bOpenForReading(holder, name)) {
        ReportOpenFailure(holder, error);
        return nullptr;
    }
    return pDecodeInfo(&holder, kSourceNamedMemory, error);
}

CImage* CImageLibrary::pLoadInfoFromFile(LPCWSTR path, CXError* error) {
    CStreamHolder* opened = nullptr;
    if (!bOpenFileStream(path, &opened, error)) {
        // The path is added for a failed open only. After a failed decoding pDecodeInfo reports
        // the stream's name itself, and adding it here too would name the source twice.
        AddSourceName(error, path);
        return nullptr;
    }
    std::unique_ptr<CStreamHolder> file(opened);
    return pDecodeInfo(file.get(), kSourceFile, error);
}

IImageFacade* CImageLibrary::pImageFromBitmap(HBITMAP bitmap, CDrawParams* params, int32_t codec,
                                              intptr_t options) {
    if (bitmap == nullptr) return nullptr;
    CStreamHolder holder;
    if (pHoldNew<CXMemoryStream>(holder) == nullptr) return nullptr;
    // CREATE_ALWAYS starts an empty stream, and both access rights are needed because the same
    // stream is written by the encoder and then read by the decoder.
    if (!holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, kShareReadWrite, CREATE_ALWAYS, 0,
                      nullptr)) {
        return nullptr;
    }
    CXError local(kModuleNumber);
    // The report goes into a local object and is dropped, since this slot has no error parameter;
    // the caller sees only null.
    if (!bSaveBitmapToStream(bitmap, &holder, codec, options, &local)) return nullptr;
    if (!holder.bSeek(0, kSeekBegin)) return nullptr;
    // Unnamed: the type is found by probing.
    CImage* image = pLoadFromStream(&holder, kSourceNamedMemory, nullptr);
    if (image == nullptr) return nullptr;
    // The parameters are set while the image is still held here; pFacadeOf gives that reference
    // away.
    image->SetDrawParametersFrom(params);
    return pFacadeOf(image);
}

IImageFacade* CImageLibrary::pImageFromBitmapAsBmp(HBITMAP bitmap, CDrawParams* params) {
    // Codec 1 with options 0 gives the BMP form. The image is encoded and decoded anew, so it does
    // not depend on the bitmap afterwards.
    return pImageFromBitmap(bitmap, params, 1, 0);
}
