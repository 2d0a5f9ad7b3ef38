#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

// The sheets the gallery and the readable-text tests open over the main
// window, in one table: each built over a parent with the fixture tree's
// areas, projects, delegates and tasks. Each test takes the sheets it needs
// by name.
namespace SheetCases {

struct SheetCase
{
    const char *name;
    std::function<QWidget *(QWidget *parent)> open;
};

// The sheets named `names`, in that order; a name the table lacks fails
// the test and is left out.
std::vector<SheetCase> pick(const QStringList &names);

// Opens each of `sheets` over `parent` in turn (after `prepare`, when
// given), waits until it shows and has loaded, hands it to `look` under a
// trace of its name, and closes it. Stops at a sheet that does not open;
// call through ASSERT_NO_FATAL_FAILURE.
void eachOpened(const std::vector<SheetCase> &sheets, QWidget *parent,
                const std::function<void(const SheetCase &c, QWidget *sheet)> &look,
                const std::function<void()> &prepare = {});

} // namespace SheetCases
