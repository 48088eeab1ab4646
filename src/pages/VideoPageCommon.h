#pragma once
// What the camera pages beside the live picture share: a child dialog with the skinned page paint, the
// page title and the "Default" button placed by the size handler, and slider rows whose value label
// follows every notification while the page acts only at the end of a move.
#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class CCgiCommand;
class CNRBitmapButton2;
class CNRComboBox;
class CNRSliderCtrl;
class CNRStatic;

class CCameraPageBase : public platform::Dialog {
public:
    CNRStatic* TitleLabel() const { return title_; }
    CNRBitmapButton2* DefaultButton() const { return default_; }
    bool Initialised() const { return initialised_ != 0; }

protected:
    explicit CCameraPageBase(QWidget* parent);

    // The title label (from string `titleId`) and the "Default" button with command id `defaultId`.
    void CreateTitleAndDefault(int titleId, int defaultId);
    platform::StaticText* AddLabel(int id, int stringId);
    platform::StaticText* AddText(int id, const QString& text);
    platform::GroupBox* AddGroup(int id, int stringId);
    CNRComboBox* AddList(int id, int visibleRows = 5);
    // A slider and its value label; `text` gives the label for a position (empty: the label stays).
    CNRSliderCtrl* AddSlider(int id, int labelId, int minimum, int maximum, std::function<QString(int)> text = {});
    // Moves a slider and writes its label.
    void ShowSlider(CNRSliderCtrl* slider, int pos);
    platform::StaticText* SliderLabel(const CNRSliderCtrl* slider) const;

    // Called at the end of a slider's move (end-of-track) with its position.
    virtual void OnSliderEnd(CNRSliderCtrl* slider, int pos) = 0;
    // Called for a command or notification from a child: its id and notification code.
    virtual void OnChildCommand(int id, int code) = 0;
    // Places what the size handler moves besides the title and the "Default" button.
    virtual void PlaceExtra(int) {}

    void FinishInit();  // the skin font, the initialised flag, the first placement; the controls
                        // stay disabled until the page is filled (TakeFill)
    // A fill with a command object enables the page's controls; true when the fill may go on.
    bool TakeFill(CCgiCommand* command);

    void OnOK() override {}
    void OnCancel() override {}
    intptr_t OnMessage(platform::Message& msg) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    const QBrush* OnCtlColor(platform::CtlColorDC& dc, QWidget* child, int kind) override;

    int initialised_ = 0;
    int width_ = 0, height_ = 0;

private:
    struct SliderRow {
        CNRSliderCtrl* slider;
        platform::StaticText* label;
        std::function<QString(int)> text;
    };
    const SliderRow* RowOf(const CNRSliderCtrl* slider) const;
    void Place();

    CNRStatic* title_ = nullptr;
    CNRBitmapButton2* default_ = nullptr;
    std::vector<SliderRow> sliders_;
};

// The decimal label of a slider position.
QString DecimalText(int pos);

struct VideoInfo;
struct CameraInfo;
// The built-in video record: `variant` 1 is the second set, any other value the first.
VideoInfo VideoDefaultRecord(int variant);
// The built-in camera record of the picture pages (flicker 1).
CameraInfo CameraDefaultRecord();
