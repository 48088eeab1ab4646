#pragma once
// The control's property page: an empty page captioned "General", with no controls and no values.
#include <QPointer>
#include <QWidget>
#include <atomic>

#include "platform/com/ComModule.h"

class CZelkLivePlayerPropPage final : public platform::IPropertyPage {
public:
    using CZelkLivePlayerPropPageFactory = platform::ClassFactory<CZelkLivePlayerPropPage>;

    CZelkLivePlayerPropPage();
    ~CZelkLivePlayerPropPage();

    platform::HRESULT QueryInterface(const platform::Guid& iid, void** out) override;
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override;
    platform::HRESULT GetPageInfo(QString* title, QSize* size) override;
    platform::HRESULT Activate(QWidget* parent, const QRect& rect) override;
    platform::HRESULT Deactivate() override;

private:
    std::atomic<uint32_t> refs_{1};
    QPointer<QWidget> page_;
};
