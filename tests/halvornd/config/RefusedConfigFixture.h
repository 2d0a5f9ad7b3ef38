// A real halvornd given a config.yaml it must refuse whole: each shape is
// saved over a good file while halvornd watches (the last good
// configuration stays in force), then halvornd is started with it (the
// defaults serve). Either way the reason stands in the log naming the file,
// halvornd answers, a settings change and a save are refused and the file
// is left as it was.
#pragma once

#include "../GtdFixture.h"

#include <QByteArray>
#include <QStringList>

class RefusedConfigFixture : public GtdFixture
{
protected:
    struct Shape
    {
        const char *name;
        QByteArray text;
        // What the log's refusal says of this shape.
        QByteArray reason;
    };

    // Runs both ways for every shape, each in a home of its own.
    void expectEveryShapeRefused(const std::vector<Shape> &shapes);

private:
    QStringList areaIds();
    bool logShows(const QByteArray &text);
    void expectRefused(const Shape &shape);
    // Replaces config.yaml as an editor saves it: a new file renamed over it.
    void saveConfig(const QByteArray &bytes);
};
