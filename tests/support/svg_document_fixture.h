// A test fixture that loads SVG documents through the host's XML component into a picture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "svg/svg_picture.h"

namespace qxtest {

class SvgDocumentFixture : public ::testing::Test {
protected:
    SvgDocumentFixture() : saved(gpVMServices) {
        qxhost::RegisterXmlComponent(services);
        gpVMServices = &services;
    }
    ~SvgDocumentFixture() override {
        picture.reset();
        gpVMServices = saved;
    }

    // A new picture of the text, kept in `picture`.
    CSvgPicture* Load(const std::string& text) {
        auto* made = new CSvgPicture(nullptr);
        made->AddRef();
        picture.reset(made);
        const STMemoryBytes bytes{text.data(), text.size()};
        EXPECT_TRUE(picture->bLoadFromMemory(&bytes, 0, nullptr)) << text;
        return picture.get();
    }

    qxhost::Services services;
    IVMServices* saved;
    std::unique_ptr<CSvgPicture, PictureRelease> picture;
};

}  // namespace qxtest
