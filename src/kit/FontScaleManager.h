#pragma once

#include <QObject>

// The one global font scale, kept in the defaults under "globalFontScale"
// (default 1.0). The font-size menu commands step it by 0.1 within 0.7..1.5;
// screens size their texts as base size times the scale (scaled()). A value
// stored by other means is used as it is, even outside the bounds.
class FontScaleManager : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *scaleKey = "globalFontScale";
    static constexpr double defaultScale = 1.0;
    static constexpr double minScale = 0.7;
    static constexpr double maxScale = 1.5;
    static constexpr double step = 0.1;

    // The platform's text size categories, smallest first.
    enum class ContentSizeCategory {
        ExtraSmall,
        Small,
        Medium,
        Large,
        ExtraLarge,
        ExtraExtraLarge,
        ExtraExtraExtraLarge,
    };

    static FontScaleManager &shared();

    // A manager of its own over the standard defaults; shared() is the one the
    // application uses.
    explicit FontScaleManager(QObject *parent = nullptr);

    double scale() const;
    // Stores the scale as given and announces it.
    void setScale(double scale);

    void increase();
    void decrease();
    void reset();

    double scaled(double size) const;
    ContentSizeCategory dynamicTypeSize() const;
    static ContentSizeCategory contentSizeCategory(double scale);

Q_SIGNALS:
    void scaleChanged(double scale);

private:
    static double storedScale();
    void onDefaultsChanged(const QString &key);

    double m_scale = defaultScale;
};
