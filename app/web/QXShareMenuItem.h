#pragma once

#include <QString>

// One share target as a menu item shows it: its image, its image while pressed, and its title.
class QXShareMenuItem
{
public:
    QXShareMenuItem() = default;
    QXShareMenuItem(const QString &imageName, const QString &selectImageName, const QString &itemTitle)
        : imageName(imageName), selectImageName(selectImageName), title(itemTitle)
    {
    }
    static QXShareMenuItem shareMenuItemWithImageName(const QString &imageName, const QString &selectImageName,
                                                      const QString &itemTitle)
    {
        return QXShareMenuItem(imageName, selectImageName, itemTitle);
    }

    QString imageName;
    QString selectImageName;
    QString title;
};
