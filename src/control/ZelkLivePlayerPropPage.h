/*
 * Declares a page object that reports a title and a size and holds a widget only while it is
 * active.
 */
#pragma once
// The control's property page: an empty page captioned "General", with no controls and no values.
#include <QPointer>
#include <QWidget>

#include "platform/com/ComModule.h"

class CZelkLivePlayerPropPage final : public platform::ComObject<platform::IPropertyPage> {
  public:
    using CZelkLivePlayerPropPageFactory = platform::ClassFactory<CZelkLivePlayerPropPage>;

    CZelkLivePlayerPropPage();
    ~CZelkLivePlayerPropPage() override;

    platform::HRESULT QueryInterface(const platform::Guid& iid, void** out) override {
        return platform::AnswerQuery<platform::IPropertyPage>(this, iid, {platform::IID_IPropertyPage}, out);
    }
    platform::HRESULT GetPageInfo(QString* title, QSize* size) override;
    platform::HRESULT Activate(QWidget* parent, const QRect& rect) override;
    platform::HRESULT Deactivate() override;

  private:
    // Deleted by this class, yet also a child of the parent given to Activate: the pointer turns
    // null if the parent deletes it first, so no second delete follows.
    QPointer<QWidget> page_;
};
