// The library's decompression and compression records with their error manager, destroyed on
// every path. Every library call on them goes through bRun, which catches the library's errors.
#pragma once

#include "codecs/jpeg/jpeg_error_manager.h"

class CJpegDecompressRecord {
public:
    CJpegDecompressRecord() = default;
    ~CJpegDecompressRecord();
    CJpegDecompressRecord(const CJpegDecompressRecord&) = delete;
    CJpegDecompressRecord& operator=(const CJpegDecompressRecord&) = delete;

    // Creates the record with the memory limit set; false on a library error.
    bool bCreate();
    template <typename TBody>
    bool bRun(TBody&& body) {
        return m_bCreated && bRunJpegGuarded(m_errors, body);
    }
    j_decompress_ptr p() { return &m_info; }
    const STJpegErrorManager& rErrors() const { return m_errors; }

private:
    jpeg_decompress_struct m_info{};
    STJpegErrorManager m_errors{};
    bool m_bCreated = false;
};

class CJpegCompressRecord {
public:
    CJpegCompressRecord() = default;
    ~CJpegCompressRecord();
    CJpegCompressRecord(const CJpegCompressRecord&) = delete;
    CJpegCompressRecord& operator=(const CJpegCompressRecord&) = delete;

    bool bCreate();
    template <typename TBody>
    bool bRun(TBody&& body) {
        return m_bCreated && bRunJpegGuarded(m_errors, body);
    }
    j_compress_ptr p() { return &m_info; }
    const STJpegErrorManager& rErrors() const { return m_errors; }

private:
    jpeg_compress_struct m_info{};
    STJpegErrorManager m_errors{};
    bool m_bCreated = false;
};
