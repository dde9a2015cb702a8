// The lossless rewrite of a JPEG file with the image's EXIF: DCT coefficients are copied, the
// source's markers kept in order with its APP1 segments replaced by the image's EXIF.
#include "codecs/jpeg/jpeg_markers.h"
#include "codecs/jpeg/jpeg_records.h"
#include "codecs/jpeg/jpeg_stream_destination.h"
#include "codecs/jpeg/jpeg_stream_source.h"
#include "codecs/jpeg_codec.h"
#include "foundation/data_source.h"
#include "foundation/memory_stream.h"
#include "foundation/replacing_file.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "image/metadata/metadata_segment.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace {

constexpr int32_t kOpenErrorLevel = 2;

void CopyStreamError(CStreamHolder& stream, CXError* error) {
    if (error == nullptr) return;
    CXError* cause = stream.pGetError();
    if (cause != nullptr && cause != error && cause->bIsError()) error->CopyAll(*cause);
    error->SetLevel(kOpenErrorLevel);
}

// The target opened as the system would for writing without sharing: a file this process holds
// open (the source itself) refuses it. Nothing is created or truncated here.
bool bTargetIsFree(LPCWSTR name, CXError* error) {
    CStreamHolder probe;
    if (probe.bOpen(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
                    nullptr)) {
        probe.Close();
        return true;
    }
    const DWORD reason = GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND) return true;
    CopyStreamError(probe, error);
    return false;
}

}  // namespace

bool CCodecJpeg::bRewriteWithSegments(CStreamHolder* source, CStreamHolder* target,
                                      CXError* error) {
    if (source == nullptr || target == nullptr) return false;
    const CMetadataSegment* exif = pFindMetadataSegment(kMarkerApp1);
    CJpegDecompressRecord input;
    CJpegCompressRecord output;
    if (!input.bCreate() || !output.bCreate()) return false;
    j_decompress_ptr in = input.p();
    j_compress_ptr out = output.p();
    jvirt_barray_ptr* coefficients = nullptr;
    if (!input.bRun([&] {
            JpegStreamSource(in, source);
            SaveJpegMarkers(in);
            jpeg_read_header(in, TRUE);
            coefficients = jpeg_read_coefficients(in);
        })) {
        return false;
    }
    // The compressor's errors jump to its own manager; reading the coefficients back from the
    // decompressor's arrays may raise the decompressor's errors, so both guards are set.
    bool written = false;
    input.bRun([&] {
        written = output.bRun([&] {
            jpeg_copy_critical_parameters(in, out);
            out->write_JFIF_header = FALSE;
            out->write_Adobe_marker = FALSE;
            JpegStreamDest(out, target);
            jpeg_write_coefficients(out, coefficients);
            WriteMarkersForRewrite(in, out, exif);
            jpeg_finish_compress(out);
        });
    });
    if (!written) {
        ReportJpegError(output.rErrors(), error);
        return false;
    }
    input.bRun([&] { jpeg_finish_decompress(in); });
    return true;
}

bool CCodecJpeg::bSaveWithMetadata(void* target, void* options, CXError* error) {
    auto* origin = static_cast<CXDataSource*>(target);
    if (origin == nullptr) return false;
    if (DataSourceObjectCallback callback = origin->pGetObjectCallback()) {
        if (IUnknown* object = callback(origin)) {
            object->Release();
            return false;
        }
    }
    CStreamHolder source;
    const CXBlob held = origin->pGetData();
    if (!held.bIsEmpty()) {
        CXMemoryStream* memory = pNewStream<CXMemoryStream>();
        if (memory == nullptr) return false;
        source.Attach(memory);
        if (!memory->bAttach(held.pGetData(), static_cast<uint32_t>(held.nGetSize())) ||
            !source.bOpen(u"", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr)) {
            CopyStreamError(source, error);
            return false;
        }
    } else if (!source.bOpen(origin->pGetFileName(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                             FILE_FLAG_RANDOM_ACCESS, nullptr)) {
        CopyStreamError(source, error);
        return false;
    }
    auto name = static_cast<LPCWSTR>(options);
    if (name == nullptr || name[0] == 0) name = origin->pGetFileName();
    if (name == nullptr || !bTargetIsFree(name, error)) return false;
    // Written beside the target and renamed once whole: a failed rewrite leaves no file.
    CReplacingFile file;
    if (!file.bOpen(name, error)) return false;
    if (!bRewriteWithSegments(&source, file.pGetStream(), error)) return false;
    source.Close();
    return file.bCommit(error);
}
