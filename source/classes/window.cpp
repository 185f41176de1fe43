// TWindow: New, Register, Create, Activate and the setters. (Scaffolding: bodies arrive with their
// work.)
#include "source/classes/window.h"

namespace kestrel {

rt::Ref<TWindow> TWindow::make_internal(rt::Args args) {
    return make(args);
}

rt::Value TWindow::New(rt::Args) {
    return {};
}

rt::Value TWindow::Register(rt::Args) {
    return {};
}

rt::Value TWindow::Create(rt::Args) {
    return {};
}

rt::Value TWindow::Activate(rt::Args) {
    return {};
}

rt::Value TWindow::AddControl(rt::Args) {
    return {};
}

rt::Value TWindow::SetColor(rt::Args) {
    return {};
}

rt::Value TWindow::SetBrush(rt::Args) {
    return {};
}

rt::Value TWindow::SetFont(rt::Args) {
    return {};
}

rt::Value TWindow::GetFont(rt::Args) {
    return {};
}

rt::Value TWindow::SelFont(rt::Args) {
    return {};
}

rt::Value TWindow::SelColor(rt::Args) {
    return {};
}

rt::Value TWindow::SetIcon(rt::Args) {
    return {};
}

rt::Value TWindow::SetMenu(rt::Args) {
    return {};
}

} // namespace kestrel
