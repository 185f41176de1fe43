// TWindow: geometry, painting and lifetime. (Scaffolding: bodies arrive with their work.)
#include "source/classes/window.h"

namespace kestrel {

rt::Value TWindow::nWidth(rt::Args) {
    return {};
}

rt::Value TWindow::nHeight(rt::Args) {
    return {};
}

rt::Value TWindow::CoorsUpdate(rt::Args) {
    return {};
}

rt::Value TWindow::Move(rt::Args) {
    return {};
}

rt::Value TWindow::SetSize(rt::Args) {
    return {};
}

rt::Value TWindow::SetCoors(rt::Args) {
    return {};
}

rt::Value TWindow::SetBounds(rt::Args) {
    return {};
}

rt::Value TWindow::Center(rt::Args) {
    return {};
}

rt::Value TWindow::GetRect(rt::Args) {
    return {};
}

rt::Value TWindow::GetCliRect(rt::Args) {
    return {};
}

rt::Value TWindow::ReSize(rt::Args) {
    return {};
}

rt::Value TWindow::Hide(rt::Args) {
    return {};
}

rt::Value TWindow::Show(rt::Args) {
    return {};
}

rt::Value TWindow::Normal(rt::Args) {
    return {};
}

rt::Value TWindow::Maximize(rt::Args) {
    return {};
}

rt::Value TWindow::Minimize(rt::Args) {
    return {};
}

rt::Value TWindow::Restore(rt::Args) {
    return {};
}

rt::Value TWindow::Iconize(rt::Args) {
    return {};
}

rt::Value TWindow::IsIconic(rt::Args) {
    return {};
}

rt::Value TWindow::GoTop(rt::Args) {
    return {};
}

rt::Value TWindow::Capture(rt::Args) {
    return {};
}

rt::Value TWindow::Enable(rt::Args) {
    return {};
}

rt::Value TWindow::Disable(rt::Args) {
    return {};
}

rt::Value TWindow::ToolWindow(rt::Args) {
    return {};
}

rt::Value TWindow::Shadow(rt::Args) {
    return {};
}

rt::Value TWindow::ClientEdge(rt::Args) {
    return {};
}

rt::Value TWindow::SetText(rt::Args) {
    return {};
}

rt::Value TWindow::GetText(rt::Args) {
    return {};
}

rt::Value TWindow::cTitle(rt::Args) {
    return {};
}

rt::Value TWindow::SendMsg(rt::Args) {
    return {};
}

rt::Value TWindow::PostMsg(rt::Args) {
    return {};
}

rt::Value TWindow::GetDC(rt::Args) {
    return {};
}

rt::Value TWindow::ReleaseDC(rt::Args) {
    return {};
}

rt::Value TWindow::BeginPaint(rt::Args) {
    return {};
}

rt::Value TWindow::EndPaint(rt::Args) {
    return {};
}

rt::Value TWindow::Paint(rt::Args) {
    return {};
}

rt::Value TWindow::EraseBkGnd(rt::Args) {
    return {};
}

rt::Value TWindow::DispBegin(rt::Args) {
    return {};
}

rt::Value TWindow::DispEnd(rt::Args) {
    return {};
}

rt::Value TWindow::Refresh(rt::Args) {
    return {};
}

rt::Value TWindow::Update(rt::Args) {
    return {};
}

rt::Value TWindow::Say(rt::Args) {
    return {};
}

rt::Value TWindow::SayRect(rt::Args) {
    return {};
}

rt::Value TWindow::SayBitmap(rt::Args) {
    return {};
}

rt::Value TWindow::Box(rt::Args) {
    return {};
}

rt::Value TWindow::Line(rt::Args) {
    return {};
}

rt::Value TWindow::Circle(rt::Args) {
    return {};
}

rt::Value TWindow::SetPixel(rt::Args) {
    return {};
}

rt::Value TWindow::FloodFill(rt::Args) {
    return {};
}

rt::Value TWindow::GetWidth(rt::Args) {
    return {};
}

rt::Value TWindow::nGetChrHeight(rt::Args) {
    return {};
}

rt::Value TWindow::nVertRes(rt::Args) {
    return {};
}

rt::Value TWindow::nHorzRes(rt::Args) {
    return {};
}

rt::Value TWindow::Print(rt::Args) {
    return {};
}

rt::Value TWindow::HardCopy(rt::Args) {
    return {};
}

rt::Value TWindow::SaveToBmp(rt::Args) {
    return {};
}

rt::Value TWindow::End(rt::Args) {
    return {};
}

rt::Value TWindow::lValid(rt::Args) {
    return {};
}

rt::Value TWindow::Destroy(rt::Args) {
    return {};
}

} // namespace kestrel
