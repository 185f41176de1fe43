// TWindow: the event methods. (Scaffolding: bodies arrive with their work.)
#include "source/classes/window.h"

#include "source/winapi/dispatch.h"

namespace kestrel {

HICON default_window_icon() {
    return nullptr;
}

rt::Value TWindow::HandleEvent(rt::Args args) {
    return wnd_handle_event(*this, args);
}

rt::Value TWindow::LButtonDown(rt::Args) {
    return {};
}

rt::Value TWindow::LButtonUp(rt::Args) {
    return {};
}

rt::Value TWindow::LDblClick(rt::Args) {
    return {};
}

rt::Value TWindow::RButtonDown(rt::Args) {
    return {};
}

rt::Value TWindow::RButtonUp(rt::Args) {
    return {};
}

rt::Value TWindow::MButtonDown(rt::Args) {
    return {};
}

rt::Value TWindow::MButtonUp(rt::Args) {
    return {};
}

rt::Value TWindow::MouseWheel(rt::Args) {
    return {};
}

rt::Value TWindow::MouseMove(rt::Args) {
    return {};
}

rt::Value TWindow::NcMouseMove(rt::Args) {
    return {};
}

rt::Value TWindow::KeyDown(rt::Args) {
    return {};
}

rt::Value TWindow::KeyChar(rt::Args) {
    return {};
}

rt::Value TWindow::GotFocus(rt::Args) {
    return {};
}

rt::Value TWindow::LostFocus(rt::Args) {
    return {};
}

rt::Value TWindow::KillFocus(rt::Args) {
    return {};
}

rt::Value TWindow::NcActivate(rt::Args) {
    return {};
}

rt::Value TWindow::SetFocus(rt::Args) {
    return {};
}

rt::Value TWindow::lWhen(rt::Args) {
    return {};
}

rt::Value TWindow::AEvalWhen(rt::Args) {
    return {};
}

rt::Value TWindow::GoNextCtrl(rt::Args) {
    return {};
}

rt::Value TWindow::GoPrevCtrl(rt::Args) {
    return {};
}

rt::Value TWindow::FirstActiveCtrl(rt::Args) {
    return {};
}

rt::Value TWindow::LastActiveCtrl(rt::Args) {
    return {};
}

rt::Value TWindow::Command(rt::Args) {
    return {};
}

rt::Value TWindow::Notify(rt::Args) {
    return {};
}

rt::Value TWindow::DrawItem(rt::Args) {
    return {};
}

rt::Value TWindow::MeasureItem(rt::Args) {
    return {};
}

rt::Value TWindow::CtlColor(rt::Args) {
    return {};
}

rt::Value TWindow::SysCommand(rt::Args) {
    return {};
}

rt::Value TWindow::VScroll(rt::Args) {
    return {};
}

rt::Value TWindow::HScroll(rt::Args) {
    return {};
}

rt::Value TWindow::InitMenuPopup(rt::Args) {
    return {};
}

rt::Value TWindow::MenuSelect(rt::Args) {
    return {};
}

rt::Value TWindow::MenuChar(rt::Args) {
    return {};
}

rt::Value TWindow::SetMsg(rt::Args) {
    return {};
}

rt::Value TWindow::Moved(rt::Args) {
    return {};
}

rt::Value TWindow::GetMinMaxInfo(rt::Args) {
    return {};
}

rt::Value TWindow::QueryEndSession(rt::Args) {
    return {};
}

rt::Value TWindow::QueryNewPalette(rt::Args) {
    return {};
}

rt::Value TWindow::PaletteChanged(rt::Args) {
    return {};
}

rt::Value TWindow::QueryDragIcon(rt::Args) {
    return {};
}

rt::Value TWindow::DropFiles(rt::Args) {
    return {};
}

rt::Value TWindow::DropOver(rt::Args) {
    return {};
}

rt::Value TWindow::DdeInitiate(rt::Args) {
    return {};
}

rt::Value TWindow::DdeExecute(rt::Args) {
    return {};
}

rt::Value TWindow::DdeAck(rt::Args) {
    return {};
}

rt::Value TWindow::DdeTerminate(rt::Args) {
    return {};
}

rt::Value TWindow::AsyncSelect(rt::Args) {
    return {};
}

rt::Value TWindow::CommNotify(rt::Args) {
    return {};
}

rt::Value TWindow::TaskBar(rt::Args) {
    return {};
}

rt::Value TWindow::Timer(rt::Args) {
    return {};
}

rt::Value TWindow::Help(rt::Args) {
    return {};
}

rt::Value TWindow::HelpF1(rt::Args) {
    return {};
}

rt::Value TWindow::HelpTopic(rt::Args) {
    return {};
}

rt::Value TWindow::Copy(rt::Args) {
    return {};
}

rt::Value TWindow::Cut(rt::Args) {
    return {};
}

rt::Value TWindow::Paste(rt::Args) {
    return {};
}

rt::Value TWindow::Delete(rt::Args) {
    return {};
}

rt::Value TWindow::Find(rt::Args) {
    return {};
}

rt::Value TWindow::FindNext(rt::Args) {
    return {};
}

rt::Value TWindow::Replace(rt::Args) {
    return {};
}

rt::Value TWindow::SelectAll(rt::Args) {
    return {};
}

rt::Value TWindow::UnDo(rt::Args) {
    return {};
}

rt::Value TWindow::ReDo(rt::Args) {
    return {};
}

rt::Value TWindow::Zip(rt::Args) {
    return {};
}

rt::Value TWindow::UnZip(rt::Args) {
    return {};
}

rt::Value TWindow::CheckToolTip(rt::Args) {
    return {};
}

rt::Value TWindow::ShowToolTip(rt::Args) {
    return {};
}

rt::Value TWindow::DestroyToolTip(rt::Args) {
    return {};
}

} // namespace kestrel
