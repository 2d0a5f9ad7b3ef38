/*
 * Copies five keys of a reply into an AreaDetail through the ConfigJson helpers; the fields it
 * does not read keep their defaults, such as 0 for the counts.
 */
#include "settings/AreaDetail.h"

#include "settings/ConfigJson.h"

AreaDetail AreaDetail::fromJson(const QJsonObject &object)
{
    using namespace ConfigJson;
    AreaDetail detail;
    detail.name = text(object, QStringLiteral("name"));
    detail.description = text(object, QStringLiteral("description"));
    detail.responsibilities = textListOrEmpty(object, QStringLiteral("responsibilities"));
    detail.standards = textListOrEmpty(object, QStringLiteral("standards"));
    detail.reviewQuestions = textListOrEmpty(object, QStringLiteral("review_questions"));
    return detail;
}
