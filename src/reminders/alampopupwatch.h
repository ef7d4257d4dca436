#pragma once

#include "data/loadedrecord.h"

#include <QObject>
#include <QPointer>

#include <vector>

class TFormShowAlam;

// The open reminder pop-ups, each with its reminder as stored when it popped
// up. When other workstations change reminders, a pop-up whose reminder was
// deleted or changed meanwhile closes: it no longer tells the truth.
class TAlamPopupWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Reads the pop-up's reminder now.
    void Watch(TFormShowAlam* popup);
    // Closes the pop-ups whose reminders are no longer stored as they were.
    void CheckPopups();

private:
    struct Watched
    {
        QPointer<TFormShowAlam> popup;
        TLoadedRecord reminder;
    };
    std::vector<Watched> m_watched;
};
