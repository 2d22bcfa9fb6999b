#pragma once
// Lets a form's handler see chosen events of another object without taking them
// (Qt has no OnMouseDown-style events on plain widgets).
#include <QEvent>
#include <QObject>
#include <QVector>

#include <functional>
#include <initializer_list>

class TEventHook final : public QObject {
public:
    using THandler = std::function<void(QObject *watched, QEvent *event)>;

    // Owned by parent; watches nothing until Watch is called.
    TEventHook(QObject *parent, std::initializer_list<QEvent::Type> types, THandler handler)
        : QObject(parent)
        , FTypes(types)
        , FHandler(std::move(handler))
    {
    }

    TEventHook *Watch(QObject *watched)
    {
        watched->installEventFilter(this);
        return this;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (FTypes.contains(event->type()))
            FHandler(watched, event);
        return false;
    }

private:
    QVector<QEvent::Type> FTypes;
    THandler FHandler;
};
