#include "shell/win32/native_setup_window.h"

#include <commctrl.h>

#include <utility>

#include "base/result.h"
#include "shell/win32/dpi.h"
#include "shell/win32/window_geometry.h"
#include "shell/win32/window_messages.h"
#include "win32/system_library.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

enum ControlId : int {
  kNote = 100,
  kHeading,
  kFailure,
  kLead,
  kFolder,
  kChange,
  kFolderNote,
  kProgress,
  kPrimary,
  kVersion,
};

// Made in this order, which is the order of Tab, and the order in which a
// screen reader takes a text as the name of the control after it: the lead
// line names the folder, the heading the failure.
struct Control {
  ControlId id;
  const wchar_t* window_class;
  DWORD style;
  DWORD extended_style;
};
constexpr DWORD kText = SS_LEFT | SS_NOPREFIX;
constexpr Control kControls[] = {
    {kNote, L"STATIC", kText, 0},
    {kHeading, L"STATIC", kText, 0},
    {kFailure, L"EDIT", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {kLead, L"STATIC", kText, 0},
    {kFolder, L"EDIT", ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {kChange, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0},
    {kFolderNote, L"STATIC", kText, 0},
    {kProgress, PROGRESS_CLASSW, PBS_MARQUEE, 0},
    {kPrimary, L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    {kVersion, L"STATIC", kText, 0},
};

// The client area and the controls' places, in logical pixels.
constexpr int kWidth = 460;
constexpr int kHeight = 270;
constexpr int kMargin = 20;
constexpr int kLine = kWidth - 2 * kMargin;
struct Place {
  int left, top, width, height;
};

// Where each control goes in `stage`: the failure line stands where the lead
// line does in the other stages, the lead line below it.
Place place_of(ControlId id, SetupStage stage) {
  const bool error = stage == SetupStage::error;
  switch (id) {
    case kNote:
      return {kMargin, 14, kLine, 34};
    case kHeading:
      return {kMargin, 56, kLine, 30};
    case kFailure:
      return {kMargin, 92, kLine, 58};
    case kLead:
      return {kMargin, error ? 158 : 92, kLine, 36};
    case kFolder:
      return {kMargin, 134, kLine - 116, 24};
    case kChange:
      return {kWidth - kMargin - 104, 133, 104, 26};
    case kFolderNote:
      return {kMargin, 166, kLine, 34};
    case kProgress:
      return {kMargin, 140, kLine, 16};
    case kPrimary:
      return {kWidth - kMargin - 120, 222, 120, 28};
    case kVersion:
      return {kMargin, 228, 200, 20};
  }
  return {};
}

// A multi-line edit asks for every key, Tab, Enter and Esc among them; the
// read-only failure line has no use for them, and leaves them to the dialog
// keys.
LRESULT CALLBACK failure_line(HWND edit, UINT message, WPARAM wparam, LPARAM lparam) {
  auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  LRESULT answer = CallWindowProcW(original, edit, message, wparam, lparam);
  if (message == WM_GETDLGCODE) answer &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  return answer;
}

// comctl32 is not imported, so that a copy beside the program is never
// loaded at start-up; the manifest's version 6 comes from the system's
// side-by-side store.
void register_progress_bar() {
  using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto init = win32::system_function<Init>(L"comctl32.dll", "InitCommonControlsEx");
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
  if (init != nullptr)
    tolerate(init(&classes), "the progress bar then fails to be made, and says so");
}

// Sets a control's text unless it holds it already, which would move an
// edit's selection and redraw for nothing.
void set_text(HWND control, const std::string& text) {
  const std::wstring wide = win32::wide_from_utf8_lossy(text);
  std::wstring current(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  current.resize(static_cast<size_t>(
      GetWindowTextW(control, current.data(), static_cast<int>(current.size()))));
  if (current != wide)
    tolerate(SetWindowTextW(control, wide.c_str()), "the control then keeps its last text");
}

bool is_button(HWND window) {
  const LONG_PTR id = GetWindowLongPtrW(window, GWLP_ID);
  return id == kChange || id == kPrimary;
}

}  // namespace

NativeSetupWindow::NativeSetupWindow(HWND window, CallHandler call, std::function<void()> changed)
    : window_(window),
      changed_(std::move(changed)),
      flow_(std::move(call), PostToWindow{window}, [this] { render(); }) {}

NativeSetupWindow::~NativeSetupWindow() = default;

bool NativeSetupWindow::open(std::string reason, std::optional<std::string> install_running) {
  register_progress_bar();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const Control& control : kControls) {
    HWND made = CreateWindowExW(
        control.extended_style, control.window_class, L"", WS_CHILD | control.style, 0, 0, 0, 0,
        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
    if (made == nullptr) return false;
  }
  HWND failure = GetDlgItem(window_, kFailure);
  SetWindowLongPtrW(failure, GWLP_USERDATA, GetWindowLongPtrW(failure, GWLP_WNDPROC));
  SetWindowLongPtrW(failure, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(failure_line));
  set_text(GetDlgItem(window_, kChange), mnemonic_label(kChangeLabel, '&'));

  // An ordinary captioned window of the dialog's size, where the page's was.
  dpi_ = window_dpi(window_);
  make_fonts();
  RECT frame{0, 0, scaled_pixels(kWidth, dpi_), scaled_pixels(kHeight, dpi_)};
  using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  auto adjust = win32::system_function<Adjust>(L"user32.dll", "AdjustWindowRectExForDpi");
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  const DWORD extended = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
  if (adjust == nullptr || !adjust(&frame, style, FALSE, extended, dpi_))
    tolerate(AdjustWindowRectEx(&frame, style, FALSE, extended),
             "the window is then as large as its client area should be");
  RECT was{};
  tolerate(GetWindowRect(window_, &was), "the window is the program's own and exists");
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  tolerate(SetWindowPos(window_, nullptr, (was.left + was.right - width) / 2,
                        (was.top + was.bottom - height) / 2, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED),
           "the window then keeps the page's size");
  // Nothing of the page's colour stays: the window's class paints it on its own.
  tolerate(InvalidateRect(window_, nullptr, TRUE), "it fails only for a window that is gone");
  flow_.start(std::move(reason), std::move(install_running));
  return true;
}

void NativeSetupWindow::make_fonts() {
  LOGFONTW font = message_font(dpi_);
  HFONT body = CreateFontIndirectW(&font);
  font.lfHeight = font.lfHeight * 3 / 2;
  font.lfWeight = FW_SEMIBOLD;
  HFONT heading = CreateFontIndirectW(&font);
  for (const Control& control : kControls)
    SendMessageW(GetDlgItem(window_, control.id), WM_SETFONT,
                 reinterpret_cast<WPARAM>(control.id == kHeading ? heading : body), TRUE);
  // The fonts before these are used by no control any more.
  font_.reset(body);
  heading_font_.reset(heading);
}

void NativeSetupWindow::lay_out() {
  const SetupStage stage = flow_.screen().stage;
  for (const Control& control : kControls) {
    const Place place = place_of(control.id, stage);
    tolerate(SetWindowPos(GetDlgItem(window_, control.id), nullptr, scaled_pixels(place.left, dpi_),
                          scaled_pixels(place.top, dpi_), scaled_pixels(place.width, dpi_),
                          scaled_pixels(place.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE),
             "the control then keeps its last place");
  }
}

void NativeSetupWindow::render() {
  const SetupScreen& screen = flow_.screen();
  const bool busy = screen.stage == SetupStage::busy;
  const std::pair<ControlId, const std::string*> texts[] = {
      {kNote, &screen.note},       {kHeading, &screen.heading}, {kFailure, &screen.failure},
      {kLead, &screen.lead},       {kFolder, &screen.folder},   {kFolderNote, &screen.folder_note},
      {kVersion, &screen.version},
  };
  for (const auto& [id, text] : texts) set_text(GetDlgItem(window_, id), *text);
  set_text(GetDlgItem(window_, kPrimary),
           screen.primary.empty() ? std::string() : mnemonic_label(screen.primary, '&'));
  const std::pair<ControlId, bool> shown[] = {
      {kFailure, screen.stage == SetupStage::error},
      {kFolder, screen.stage == SetupStage::ready},
      {kChange, screen.can_change},
      {kFolderNote, screen.stage == SetupStage::ready && !screen.folder_note.empty()},
      {kProgress, busy},
      {kPrimary, !screen.primary.empty()},
  };
  lay_out();
  for (ControlId id : {kNote, kHeading, kLead, kVersion})
    ShowWindow(GetDlgItem(window_, id), SW_SHOWNA);  // answers the earlier state, not a failure
  for (const auto& [id, visible] : shown)
    ShowWindow(GetDlgItem(window_, id), visible ? SW_SHOWNA : SW_HIDE);
  SendMessageW(GetDlgItem(window_, kProgress), PBM_SETMARQUEE, busy ? TRUE : FALSE, 0);
  // The caption's close box and the system menu's Close follow the flow.
  EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE,
                 MF_BYCOMMAND | (screen.can_close ? MF_ENABLED : MF_GRAYED));
  // The next key press acts in the new stage: its button takes the focus from
  // a control that has just been hidden, or the window does while busy.
  HWND focus = GetFocus();
  if (screen.stage != shown_stage_ || focus == nullptr || !IsWindowVisible(focus)) take_focus();
  shown_stage_ = screen.stage;
  changed_();
}

void NativeSetupWindow::take_focus() {
  HWND primary = GetDlgItem(window_, kPrimary);
  SetFocus(IsWindowVisible(primary) ? primary : window_);
}

bool NativeSetupWindow::dialog_message(MSG& message) {
  return IsDialogMessageW(window_, &message) != FALSE;
}

std::optional<LRESULT> NativeSetupWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCALCSIZE:  // the system's frame and caption, unlike the page's window
      return DefWindowProcW(window_, message, wparam, lparam);
    case WM_ERASEBKGND: {
      RECT client{};
      tolerate(GetClientRect(window_, &client), "the window is the program's own and exists");
      FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    // Enter: the focused button, else the stage's own.
    case DM_GETDEFID: {
      HWND focus = GetFocus();
      const int button = focus != nullptr && is_button(focus) ? GetDlgCtrlID(focus) : kPrimary;
      return MAKELRESULT(button, DC_HASDEFID);
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kPrimary:
          flow_.press_primary();
          return 0;
        case kChange:
          flow_.press_change();
          return 0;
        case IDCANCEL:
          flow_.close();
          return 0;
      }
      break;
    case WM_CLOSE:  // Alt+F4, the caption's close box, the taskbar's Close
      flow_.close();
      return 0;
    // Coming back, the control that had the focus has it again.
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        last_focus_ = GetFocus();
        return std::nullopt;
      }
      if (last_focus_ != nullptr && IsChild(window_, last_focus_) && IsWindowVisible(last_focus_))
        SetFocus(last_focus_);
      else
        take_focus();
      return 0;
    case WM_SETFOCUS:
      take_focus();
      return 0;
    // A high-contrast theme switched on or off, or another message font: the
    // system's colours and font again, painted anew to the last control.
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      // The common controls learn of new colours only from their parent.
      for (const Control& control : kControls)
        SendMessageW(GetDlgItem(window_, control.id), message, wparam, lparam);
      make_fonts();
      tolerate(
          RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN),
          "it fails only for a window that is gone");
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wparam);
      make_fonts();
      take_suggested_rect(window_, lparam);
      lay_out();
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace slm::shell
