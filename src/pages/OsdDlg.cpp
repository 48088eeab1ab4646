#include "pages/OsdDlg.h"

#include <algorithm>

#include "cgi/CgiCommand.h"
#include "common/WindowMessages.h"
#include "pages/RequestNotSent.h"
#include "ui/LangString.h"
#include "ui/NRBitmapButton.h"
#include "ui/NRComboBox.h"
#include "ui/NREdit.h"
#include "ui/SkinResources.h"

using namespace platform;

namespace {
const LayoutRow kLayout[] = {
    {COsdDlg::kTitleBoxId, 10, 48, 288, 130},         {COsdDlg::kTitleTextId, 18, 68, 250, 92},
    {COsdDlg::kTitlePosLabelId, 18, 98, 128, 122},    {COsdDlg::kTitlePosId, 144, 98, 280, 119},
    {COsdDlg::kDateTimeBoxId, 10, 136, 288, 198},     {COsdDlg::kDateTimePosLabelId, 18, 166, 128, 190},
    {COsdDlg::kDateTimePosId, 144, 166, 280, 187},
};
const QString kDefaultTitle = QStringLiteral("IPCAM");
}  // namespace

COsdDlg::COsdDlg(QWidget* parent) : CCameraPageBase(parent) { CreateModeless(); }

// OnDefault sends this record and also tests for the same values field by field, so a changed
// default must be changed in both places.
OsdInfo COsdDlg::DefaultRecord() {
    OsdInfo d{};
    d.titleText.Set(kDefaultTitle);
    return d;
}

bool COsdDlg::OnInitDialog() {
    AddGroup(kTitleBoxId, 2105);
    AddGroup(kDateTimeBoxId, 2005);
    AddLabel(kTitlePosLabelId, 2106);
    AddLabel(kDateTimePosLabelId, 2106);
    CreateTitleAndDefault(2104, kDefaultId);

    apply_ = new CNRBitmapButton(this);
    apply_->Create(WS_CHILD | WS_VISIBLE, this, kApplyId);
    apply_->imageList = &g_IlToolButtons;
    apply_->baseIndex = 8;

    titleText_ = new CNREdit(this, kTitleTextId);
    titleText_->filter = true;  // the text travels unescaped in the request path
    // At most 29 typed characters; a longer text that the camera reports is shown as it is and may
    // only be shortened.
    connect(titleText_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // An edit that goes over the limit is undone whole, not cut: pasting 5 characters into 27
        // gives 32, and the 27 come back. The cursor steps back by the same 5. Qt's setText does
        // not emit textEdited, so restoring the text does not re-enter this handler.
        if (text.size() > kMaxTitleChars && text.size() > typed_.size()) {
            const int cursor = titleText_->cursorPosition() - static_cast<int>(text.size() - typed_.size());
            titleText_->setText(typed_);
            titleText_->setCursorPosition(std::max(0, cursor));
        } else {
            typed_ = text;
        }
    });

    titlePos_ = AddList(kTitlePosId);
    for (int id : {2039, 2108, 2109}) titlePos_->AddStringID(id);
    titlePos_->SetCurSel(0);
    dateTimePos_ = AddList(kDateTimePosId);
    for (int id : {2039, 2110, 2111}) dateTimePos_->AddStringID(id);
    dateTimePos_->SetCurSel(0);

    ApplyLayoutTable(this, kLayout, static_cast<int>(std::size(kLayout)));
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(g_SkinFont);
    FinishInit();
    return true;
}

void COsdDlg::PlaceExtra(int cx) { apply_->setGeometry(cx - 40, 69, 27, 23); }

int COsdDlg::SetOsdInfo(OsdInfo osd, CCgiCommand* command) {
    if (!TakeFill(command)) return 0;
    command_ = command;
    osd_ = osd;
    ShowOsdInfo();
    return 1;
}

void COsdDlg::ShowOsdInfo() {
    // Set here because setText bypasses the handler that normally maintains typed_; a stale value
    // would be restored by the next rejected edit.
    typed_ = osd_.titleText.Str();
    titleText_->setText(typed_);
    // List entry 0 means off, so positions are shifted by one: position 1 selects entry 2 when the
    // title is on.
    titlePos_->SetCurSel(osd_.title ? osd_.titlePos + 1 : 0);
    dateTimePos_->SetCurSel(osd_.dateTime ? osd_.dateTimePos + 1 : 0);
}

void COsdDlg::OnChildCommand(int id, int code) {
    if (!command_) return;
    // The copy follows what is sent, so that "Default" compares with what the camera now holds.
    if (id == kApplyId && code == BN_CLICKED) {
        if (!command_->SetOsdTitleText(titleText_->text())) {
            ShowRequestNotSent(command_, this);
            return;
        }
        osd_.titleText.Set(titleText_->text());
    } else if (id == kDefaultId && code == BN_CLICKED) {
        OnDefault();
    } else if ((id == kTitlePosId || id == kDateTimePosId) && code == CBN_SELCHANGE) {
        const bool title = id == kTitlePosId;
        const int n = (title ? titlePos_ : dateTimePos_)->GetCurSel();
        if (n < 0) return;
        int& on = title ? osd_.title : osd_.dateTime;
        on = n > 0 ? 1 : 0;
        if (n > 0) (title ? osd_.titlePos : osd_.dateTimePos) = n - 1;
        if (title) {
            command_->SetOsdTitle(n > 0 ? 1 : 0);
            if (n > 0) command_->SetOsdTitlePos(static_cast<int16_t>(n - 1));
        } else {
            command_->SetOsdDateTime(n > 0 ? 1 : 0);
            if (n > 0) command_->SetOsdDateTimePos(static_cast<int16_t>(n - 1));
        }
    }
}

void COsdDlg::OnDefault() {
    if (!command_) return;
    // Compares the record, not the controls: text typed but not applied does not count, and stays
    // in the field on this return.
    if (!osd_.title && osd_.titlePos == 0 && osd_.titleText.Str() == kDefaultTitle && !osd_.dateTime &&
        osd_.dateTimePos == 0)
        return;
    osd_ = DefaultRecord();
    command_->SetOsdInfo(osd_);
    ShowOsdInfo();
}
