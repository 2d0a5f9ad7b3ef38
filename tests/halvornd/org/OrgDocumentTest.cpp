#include "halvornd/org/OrgDocument.h"

#include <gtest/gtest.h>

TEST(OrgDocument, Smoke)
{
    OrgDocument doc(QByteArray("* TODO [#A] Call Ann [1/2] :phone:@home:\n"));
    ASSERT_EQ(doc.headingCount(), 1);
    EXPECT_EQ(doc.keyword(0), "TODO");
    EXPECT_EQ(doc.title(0), "Call Ann [1/2]");
    EXPECT_EQ(doc.tags(0), QStringList({"phone", "@home"}));
}
