// CXDataSource: where an image's bytes come from (a file, a block of an outside container,
// a buffer, a callback or another object) and the bytes once loaded. Reference counted;
// one thread at a time.
#pragma once

#include <cstdint>

#include "foundation/heap_text.h"
#include "foundation/qx_unknown.h"
#include "foundation/xblob.h"
#include "platform/com/unknown.h"
#include "platform/win32/types.h"

class CMemBlock;
class CXDataSource;
class CXError;
class CXString;
class IDataContainer;

// An object that gives a data source its bytes: the source object (whose slot 28 fills the
// blob) and the second source (slot 2) both answer through bFillData.
class IXDataSourceObject {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual bool bFillData(CXBlob& out) = 0;

protected:
    ~IXDataSourceObject() = default;
};

// Reads a named file for a loader (slot 1 of the loader object).
class IXFileLoader {
public:
    virtual bool bReadFile(LPCWSTR fileName, CMemBlock& out, CXString& detail, CXError* error) = 0;

protected:
    ~IXFileLoader() = default;
};

using DataSourceCallback = void (*)(CXDataSource* source);
// An object to load from; the caller releases it (its slot 2) after use.
using DataSourceObjectCallback = IUnknown* (*)(CXDataSource* source);

class CXDataSource : public CQXUnknown {
public:
    // Flags.
    static constexpr uint32_t kHasData = 0x1;
    static constexpr uint32_t kHasSource = 0x10;
    static constexpr uint32_t kHasSecondSource = 0x80;
    static constexpr uint32_t kNoRange = 0xFFFFFFFF;

    CXDataSource() = default;
    ~CXDataSource() override;
    CXDataSource(const CXDataSource&) = delete;
    CXDataSource& operator=(const CXDataSource&) = delete;

    // Texts are copied (null clears); the other values are stored as given.
    virtual void SetFileName(LPCWSTR name);
    virtual void SetBlockName1(LPCWSTR name);
    virtual void SetBlockName2(LPCWSTR name);
    virtual void SetValue20(int32_t value);
    virtual void SetValue24(int32_t value);
    virtual void SetContainer(IDataContainer* container);
    virtual void SetRange(uint32_t low, uint32_t high);
    virtual void SetText40(LPCWSTR text);
    virtual void SetText44(LPCWSTR text);
    // Shares the bytes and marks them held.
    virtual void SetData(const CXBlob& data);
    virtual void SetDataCallback(DataSourceCallback callback);
    virtual void SetObjectCallback(DataSourceObjectCallback callback);

    // Holds the object with a reference (null: none), releasing the previous one.
    void SetSource(IXDataSourceObject* source);
    void SetSecondSource(IXDataSourceObject* source);

    // The bytes; when none are held yet, the data callback, else the source object, else
    // the second source is asked to fill them first (the held flag is not changed).
    const CXBlob& pGetData();
    // Makes the record hold its bytes: the file (through the loader when given), the data
    // callback, the source object, then the second source, each tried when the one before
    // gave nothing. False when none gives bytes; the names and sources are then kept.
    bool bLoad(IXFileLoader* loader);
    // Every field of the other (texts copied, data shared, callbacks and objects taken with
    // references), then its flags.
    void CopyFrom(const CXDataSource& other);

    LPCWSTR pGetFileName() const { return m_fileName.pGetData(); }
    LPCWSTR pGetBlockName1() const { return m_blockName1.pGetData(); }
    LPCWSTR pGetBlockName2() const { return m_blockName2.pGetData(); }
    int32_t nGetValue20() const { return m_nValue20; }
    int32_t nGetValue24() const { return m_nValue24; }
    IDataContainer* pGetContainer() const { return m_pContainer; }
    uint32_t nGetRangeLow() const { return m_nRangeLow; }
    uint32_t nGetRangeHigh() const { return m_nRangeHigh; }
    LPCWSTR pGetText40() const { return m_text40.pGetData(); }
    LPCWSTR pGetText44() const { return m_text44.pGetData(); }
    uint32_t nGetFlags() const { return m_nFlags; }
    DataSourceCallback pGetDataCallback() const { return m_pfnData; }
    DataSourceObjectCallback pGetObjectCallback() const { return m_pfnObject; }
    IXDataSourceObject* pGetSource() const { return m_pSource; }
    IXDataSourceObject* pGetSecondSource() const { return m_pSecondSource; }

private:
    bool bHeldData() const { return (m_nFlags & kHasData) && !m_data.bIsEmpty(); }
    void ReleaseSource();
    void ReleaseSecondSource();

    CXHeapText m_fileName;
    CXHeapText m_blockName1;
    CXHeapText m_blockName2;
    int32_t m_nValue20 = 0;
    int32_t m_nValue24 = 0;
    IDataContainer* m_pContainer = nullptr;  // not referenced
    uint32_t m_nRangeLow = kNoRange;
    uint32_t m_nRangeHigh = kNoRange;
    CXHeapText m_text40;
    CXHeapText m_text44;
    uint32_t m_nFlags = 0;
    CXBlob m_data;
    DataSourceCallback m_pfnData = nullptr;
    DataSourceObjectCallback m_pfnObject = nullptr;
    IXDataSourceObject* m_pSource = nullptr;        // one reference
    IXDataSourceObject* m_pSecondSource = nullptr;  // one reference
};
