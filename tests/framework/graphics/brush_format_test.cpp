// A brush from an image file learns the image's format from the loader,
// which answers it through a by-reference argument.
#include "graphics_fixture.h"

#include "runtime/function.h"
#include "source/winapi/handles.h"

#include <fstream>

namespace kestrel::graphics_test {
namespace {

using rt::Value;

// A stand-in image loader: while `answer` is set it makes an 8 x 8 bitmap
// and assigns the format code through its second argument.
bool answer = false;
Value fake_loader(rt::Args a) {
    if (!answer)
        return Value(0);
    rt::assign_ref(a[1], Value(13));
    return handle_value(CreateBitmap(8, 8, 1, 32, nullptr));
}

TEST_F(GraphicsTest, ImageBrushTakesTheFormatTheLoaderAnswers) {
    rt::register_function("FILOADIMG", &fake_loader);
    answer = true;
    std::ofstream("picture.png") << "not read by the stand-in";
    rt::Ref<TBrush> brush = TBrush::make({Value(), Value(), Value("picture.png")});
    answer = false;
    EXPECT_EQ(rt::send(Value(brush), "nBmpFormat"), Value(13));
    EXPECT_NE(brush->brush(), nullptr);
    rt::send(Value(brush), "End");
}

} // namespace
} // namespace kestrel::graphics_test
