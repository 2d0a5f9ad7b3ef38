#pragma once

#include "base/EnglishStrings.h"
#include "base/StringTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

// The texts a user reads on `root`: labels, buttons, group titles, menu
// choices, placeholders, tabs and list rows (and, when asked, the tips
// shown on hovering), each without a leading warning sign.
inline QStringList shownTexts(QWidget *root, bool withToolTips = false)
{
    QStringList texts;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            texts.append(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts.append(button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts.append(group->title());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts.append(edit->placeholderText());
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts.append(combo->itemText(i));
        }
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts.append(tabs->tabText(i));
        }
        if (auto *list = qobject_cast<QListWidget *>(w)) {
            for (int i = 0; i < list->count(); ++i)
                texts.append(list->item(i)->text());
        }
        if (withToolTips && !w->toolTip().isEmpty())
            texts.append(w->toolTip());
    }
    for (QString &text : texts) {
        if (text.startsWith(QStringLiteral("\u26A0 ")))
            text = text.mid(2);
    }
    return texts;
}

// The English texts of the string table whose Danish reads otherwise (and
// that are no Danish text of another key).
inline QSet<QString> englishOnly(const StringTable &danish)
{
    QSet<QString> danishTexts;
    for (const QString &key : danish.keys())
        danishTexts.insert(*danish.value(key));
    QSet<QString> english;
    for (const QString &key : EnglishStrings::keys()) {
        const QString text = EnglishStrings::text(key);
        if (text.contains(u'%') || danishTexts.contains(text) || danish.value(key) == text)
            continue;
        english.insert(text);
    }
    return english;
}

