/*
 * Ties the lifetime of libjpeg's records to C++ objects. Guarded creation sets the flag that both
 * permits later runs and tells the destructor whether there is a record to destroy.
 */
#include "codecs/jpeg/jpeg_records.h"

CJpegDecompressRecord::~CJpegDecompressRecord() {
    if (m_bCreated) jpeg_destroy_decompress(&m_info);
}

bool CJpegDecompressRecord::bCreate() {
    // Set before creation, which may already report errors through it.
    m_info.err = InitJpegErrorManager(&m_errors);
    m_bCreated = bRunJpegGuarded(m_errors, [this] {
        jpeg_create_decompress(&m_info);
        // The memory manager exists only after creation.
        m_info.mem->max_memory_to_use = kJpegMemoryLimit;
    });
    // A failed creation leaves the library's own clean-up done.
    return m_bCreated;
}

CJpegCompressRecord::~CJpegCompressRecord() {
    if (m_bCreated) jpeg_destroy_compress(&m_info);
}

bool CJpegCompressRecord::bCreate() {
    m_info.err = InitJpegErrorManager(&m_errors);
    m_bCreated = bRunJpegGuarded(m_errors, [this] {
        jpeg_create_compress(&m_info);
        m_info.mem->max_memory_to_use = kJpegMemoryLimit;
    });
    return m_bCreated;
}
