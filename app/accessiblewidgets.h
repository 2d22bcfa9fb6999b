#pragma once
// Accessibility for controls that are drawn from plain panels and images: an accessible
// slider that can be attached to any widget (the seek bar, the volume), and a focus
// ring that shows which panel control has the keyboard focus.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "app/accessibility.h"

// Attached to a widget (as its child), makes it an accessible slider: role, value,
// value text, increase/decrease actions, and the slider keys while it has the focus.
class TSliderAccess final : public QObject {
    Q_OBJECT
public:
    struct TValue {
        double Current = 0;
        double Minimum = 0;
        double Maximum = 0;
        double Step = 1;
        QString Text; // the value as a person says it

        bool operator==(const TValue &) const = default;
    };

    explicit TSliderAccess(QWidget *widget);

    // Assistive technology hears of a change only when the spoken text or the range changes.
    void SetValue(const TValue &value);
    const TValue &Value() const { return FValue; }
    QWidget *Widget() const { return static_cast<QWidget *>(parent()); }

    // A key or an accessible action moves the slider.
    std::function<void(TSliderStep)> OnStep;
    // Assistive technology sets a value directly.
    std::function<void(double)> OnSetValue;

    // The slider attached to widget, or nullptr.
    static TSliderAccess *Of(const QObject *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TValue FValue;
};

// A highlight drawn around whichever direct child of its parent has the keyboard focus;
// hidden while the focus is elsewhere. Never takes the mouse.
class TFocusRing final : public QWidget {
public:
    explicit TFocusRing(QWidget *container);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Follow(QWidget *focus);
    void Place();
    QPointer<QWidget> FTarget;
};
