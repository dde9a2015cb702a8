/*
 * Collects the possible origins of an image's bytes and turns the first one that delivers into a
 * shared blob. The setters only record; bLoad does the work, and SetData marks the result with
 * kHasData, after which neither bLoad nor pGetData asks an origin again. The two source objects
 * are held by counted references, each mirrored by a flag that is kept in step with its pointer.
 */
#include "foundation/data_source.h"

#include "foundation/file_system.h"
#include "foundation/mem_block.h"
#include "foundation/xerror.h"
#include "foundation/xstring.h"

CXDataSource::~CXDataSource() {
    ReleaseSource();
    ReleaseSecondSource();
}

void CXDataSource::SetFileName(LPCWSTR name) {
    m_fileName.Assign(name);
}
void CXDataSource::SetBlockName1(LPCWSTR name) {
    m_blockName1.Assign(name);
}
void CXDataSource::SetBlockName2(LPCWSTR name) {
    m_blockName2.Assign(name);
}
void CXDataSource::SetValue20(int32_t value) {
    m_nValue20 = value;
}
void CXDataSource::SetValue24(int32_t value) {
    m_nValue24 = value;
}
void CXDataSource::SetContainer(IDataContainer* container) {
    m_pContainer = container;
}
void CXDataSource::SetRange(uint32_t low, uint32_t high) {
    m_nRangeLow = low;
    m_nRangeHigh = high;
}
void CXDataSource::SetText40(LPCWSTR text) {
    m_text40.Assign(text);
}
void CXDataSource::SetText44(LPCWSTR text) {
    m_text44.Assign(text);
}
void CXDataSource::SetData(const CXBlob& data) {
    m_data.Share(data);
    m_nFlags |= kHasData;
}
void CXDataSource::SetDataCallback(DataSourceCallback callback) {
    m_pfnData = callback;
}
void CXDataSource::SetObjectCallback(DataSourceObjectCallback callback) {
    m_pfnObject = callback;
}

void CXDataSource::ReleaseSource() {
    // The member is cleared before Release, so code that runs during the release no longer finds
    // the old object here.
    if (IXDataSourceObject* source = m_pSource) {
        m_pSource = nullptr;
        source->Release();
    }
    m_nFlags &= ~kHasSource;
}

void CXDataSource::ReleaseSecondSource() {
    if (IXDataSourceObject* source = m_pSecondSource) {
        m_pSecondSource = nullptr;
        source->Release();
    }
    m_nFlags &= ~kHasSecondSource;
}

void CXDataSource::SetSource(IXDataSourceObject* source) {
    // The new reference is taken before the old one is dropped; otherwise setting the object
    // already held could destroy it in between.
    if (source) source->AddRef();
    ReleaseSource();
    m_pSource = source;
    if (source) m_nFlags |= kHasSource;
}

void CXDataSource::SetSecondSource(IXDataSourceObject* source) {
    if (source) source->AddRef();
    ReleaseSecondSource();
    m_pSecondSource = source;
    if (source) m_nFlags |= kHasSecondSource;
}

const CXBlob& CXDataSource::pGetData() {
    // Without kHasData each call asks again, because a source fills m_data directly and leaves the
    // flag alone. A callback gets the whole record and can set the flag itself through SetData.
    if (!(m_nFlags & kHasData)) {
        if (m_pfnData)
            m_pfnData(this);
        else if (m_pSource)
            m_pSource->bFillData(m_data);
        else if (m_pSecondSource)
            m_pSecondSource->bFillData(m_data);
    }
    return m_data;
}

bool CXDataSource::bLoad(IXFileLoader* loader) {
    // The flag alone decides, so bytes set as an empty blob also count as loaded.
    if (m_nFlags & kHasData) return true;
    if (!m_fileName.bIsEmpty()) {
        CXBlob bytes;
        bool read = false;
        if (loader) {
            CMemBlock block;
            CXString detail;
            _CXErrorModule61 error;
            // The loader delivers a memory block, which is copied into a blob; a failed copy
            // counts as a failed read. The error details stay local, and the next origin is tried.
            if (loader->bReadFile(m_fileName.pGetText(), block, detail, &error) &&
                bytes.nAllocate(block.nGetSize(), block.pGetData(), block.nGetSize()) == 0)
                read = true;
        } else {
            read = bReadFileToBlob(bytes, m_fileName.pGetText());
        }
        if (read) {
            // A name that has served is cleared, while a failed read keeps it for a later attempt.
            SetFileName(nullptr);
            SetData(bytes);
            return true;
        }
    }
    if (m_pfnData) {
        // A callback that produced nothing lets the next source try.
        m_pfnData(this);
        if (bHeldData()) return true;
    }
    if (m_pSource) {
        // Filling a local blob leaves m_data untouched if the source fails. On success the source
        // is released, as its bytes are now held here.
        CXBlob bytes;
        if (m_pSource->bFillData(bytes)) {
            ReleaseSource();
            SetData(bytes);
            return true;
        }
    }
    if (m_pSecondSource) {
        CXBlob bytes;
        if (m_pSecondSource->bFillData(bytes)) {
            ReleaseSecondSource();
            SetData(bytes);
            return true;
        }
    }
    return false;
}

void CXDataSource::CopyFrom(const CXDataSource& other) {
    if (&other == this) return;
    SetFileName(other.m_fileName.pGetData());
    SetBlockName1(other.m_blockName1.pGetData());
    SetBlockName2(other.m_blockName2.pGetData());
    SetValue20(other.m_nValue20);
    SetValue24(other.m_nValue24);
    SetContainer(other.m_pContainer);
    SetRange(other.m_nRangeLow, other.m_nRangeHigh);
    SetText40(other.m_text40.pGetData());
    SetText44(other.m_text44.pGetData());
    SetData(other.m_data);
    SetDataCallback(other.m_pfnData);
    SetObjectCallback(other.m_pfnObject);
    SetSource(other.m_pSource);
    SetSecondSource(other.m_pSecondSource);
    // Must come last: SetData above has set kHasData even if the other record holds nothing yet,
    // and without this the copy would pass for loaded.
    m_nFlags = other.m_nFlags;
}
