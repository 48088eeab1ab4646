#pragma once
// The list of the recordings on the camera's SD card in the Playback mode: the span of days and hours
// to show, the recording type, and per recording Play, Save and Delete. The work area requests the
// file list and hands the reply in; the Refresh button asks it to request again.
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/ui/Dialog.h"
#include "recordings/FileNameListItem.h"
#include "recordings/PageInterfaces.h"

class CCgiCommand;
class CNRBitmapButton2;
class CNRComboBox;
class CNRDateCtrl;
class CNRListCtrl;
class IAviPlaybackHandler;
class QMenu;

class PlaybackListDlg : public platform::Dialog, public IPlaybackListPage {
public:
    static constexpr int kTitleId = 1242, kRefreshId = 1240, kSearchId = 1265, kStartLabelId = 1254,
                         kStartDateId = 1252, kStartHourId = 1257, kStartMinuteId = 1258, kEndLabelId = 1255,
                         kEndDateId = 1253, kEndHourId = 1259, kEndMinuteId = 1260, kTypeLabelId = 2515,
                         kTypeId = 2516, kListId = 1241;
    static constexpr int kPlayCommand = 32768, kSaveCommand = 32769, kDeleteCommand = 32771;

    explicit PlaybackListDlg(QWidget* parent = nullptr);
    ~PlaybackListDlg() override;

    // IPlaybackListPage
    void SetFileList(QStringList files, CCgiCommand* command) override;
    void EnableControls(int flag) override;
    void ClearList() override;
    void SetPlaybackHandler(IAviPlaybackHandler* handler) override { handler_ = handler; }
    IAviPlaybackHandler* Handler() const { return handler_; }

    // The camera's recording name: YYYYMMDD-HHMMSS, a dot and an extension; a date from December 1970
    // to the year 3000. The day is not compared with the month's length. The list takes only names
    // that also pass FileNameListItem::IsRecordingFileName, the rule the downloader applies.
    static bool IsValidRecordingName(const QString& name);

    void RefillList(int64_t start, int64_t end);
    void OnSearch();
    void OnTypeChange();
    void OnRefresh();
    // The list's commands on the selected row.
    void OnCommand(int id);

    const RecordingList& Recordings() const { return recordings_; }
    int SelectedRow() const { return selectedRow_; }
    CNRListCtrl* List() const { return list_; }
    CNRComboBox* Combo(int id) const;
    CNRDateCtrl* StartDate() const { return startDate_; }
    CNRDateCtrl* EndDate() const { return endDate_; }
    QMenu* PopupMenu() const { return menu_.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

private:
    void Layout();
    void SetSpanControls(CNRDateCtrl* date, CNRComboBox* hour, CNRComboBox* minute, int64_t value, int64_t first,
                         int64_t last);
    int64_t SearchTime(CNRDateCtrl* date, CNRComboBox* hour, bool end) const;
    const FileNameListItem* SelectedItem() const;
    // One row per shown item, nothing selected.
    void FillRows();

    IAviPlaybackHandler* handler_ = nullptr;
    CCgiCommand* command_ = nullptr;
    int selectedRow_ = -1;
    int initialised_ = 0;
    int width_ = 0, height_ = 0;
    RecordingList recordings_;
    std::unique_ptr<QMenu> menu_;
    CNRBitmapButton2* refresh_ = nullptr;
    CNRBitmapButton2* search_ = nullptr;
    CNRDateCtrl* startDate_ = nullptr;
    CNRDateCtrl* endDate_ = nullptr;
    CNRComboBox* startHour_ = nullptr;
    CNRComboBox* startMinute_ = nullptr;
    CNRComboBox* endHour_ = nullptr;
    CNRComboBox* endMinute_ = nullptr;
    CNRComboBox* type_ = nullptr;
    CNRListCtrl* list_ = nullptr;
};
