/*
 * Acts as the target of a QPainter: the painter takes the engine from paintEngine(), sends it pen
 * changes through updateState() and texts through drawTextItem(), which pairs each text with the
 * pen colour last seen. Pixmaps and polygons are dropped. The list lives in the engine, which the
 * device owns, so the reference from texts() is valid only as long as the recorder.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>

#include <memory>

// A paint device that draws nothing and keeps every text drawn on it with
// the pen it was drawn in, so a test can measure how the texts a widget or a
// delegate paints read on the surface under them.
class TextInkRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QColor ink;
    };

    explicit TextInkRecorder(QSize size = QSize(1600, 1000))
        : m_engine(std::make_unique<Engine>())
        , m_size(size)
    {
    }
    ~TextInkRecorder() override = default;

    QPaintEngine *paintEngine() const override { return m_engine.get(); }
    const QList<Text> &texts() const { return m_engine->texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres at 96 dots per inch, since 25.4 / 96 equals 254 / 960: a width of 1600 gives
        // 423. It has to agree with the dpi values below.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            // The painter reports only what changed, so the stored colour must stay when the pen
            // is not among the dirty parts.
            if (state.state() & QPaintEngine::DirtyPen)
                pen = state.pen().color();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            // Blank items leave no visible ink, so they are not kept.
            if (!item.text().trimmed().isEmpty())
                texts.append({item.text(), pen});
        }
        Type type() const override { return QPaintEngine::User; }

        QList<Text> texts;
        QColor pen;
    };

    std::unique_ptr<Engine> m_engine;
    QSize m_size;
};
