// Scripts that load a PDF: the runner's module asks the runtime's PDF component, and the
// first page answers as an image.
#include <cairo/cairo-pdf.h>
#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "script_run.h"

namespace {

namespace fs = std::filesystem;

TEST(PdfScripts, NewImageOfAPdfAnswersItsFirstPage) {
    const fs::path file = fs::temp_directory_path() / "qx_pdf_script_test.pdf";
    // 150 x 75 pt: 200 x 100 pixels at 96 dpi; green over the left half of page 1.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 150, 75);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 0, 0, 75, 75);
    cairo_fill(cr);
    cairo_show_page(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    const qx_test::RunResult result = qx_test::RunScript(
        "doc = new_image(\"" + file.string() +
        "\")\nprint(doc.width, doc.height, pixel_colour(doc, 10, 10), pixel_colour(doc, 190, "
        "90))\n");
    fs::remove(file);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "200 100 65280 16777215\n");
}

}  // namespace
