// Birthday reminders: the date a set number of days ahead, the customers it
// finds, and the one reminder per customer while it stays in the file.
#include <string>
#include <vector>

#include "news/birthdays.h"
#include "news_fixture.h"

namespace verkado::newstest {
namespace {


// Each test starts with an empty kunden.sdb record file, open for the whole test and closed before
// the base TearDown releases the clock.
class BirthdayTest : public NewsTest {
 protected:
  void SetUp() override {
    NewsTest::SetUp();
    ASSERT_TRUE(customers.Create("kunden.sdb", CustomerRecord::kSize));
  }
  void TearDown() override {
    customers.Close();
    NewsTest::TearDown();
  }
  // Postcode and city are fixed, so a reminder's fourth line is always "12345 Musterstadt".
  void AddCustomer(std::string first, std::string last, std::string street, std::string birthday) {
    CustomerRecord c;
    c.firstName = std::move(first);
    c.lastName = std::move(last);
    c.street = std::move(street);
    c.postcode = "12345";
    c.city = "Musterstadt";
    c.birthday = std::move(birthday);
    customers.Append(Encode(c));
  }
  dos::RecordFile customers;
};

// February always counts 28 days, even in a leap year: 28.02.2004 + 1 gives 01.03.2004, and
// 29.02.2004 + 1 gives 02.03.2004. The year rolls over too: 28.12.2001 + 7 is three days to the
// end of December plus four into January, which gives 04.01.2002.
TEST_F(BirthdayTest, DateInDaysCountsFebruaryAsTwentyEightDays) {
  struct Case {
    int day, month, year, days;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {28, 12, 2001, 7, "04.01.2002"}, {31, 12, 2001, 1, "01.01.2002"},
      {10, 2, 2001, 3, "13.02.2001"},  {27, 2, 2001, 3, "02.03.2001"},
      {28, 2, 2004, 1, "01.03.2004"},  {29, 2, 2004, 1, "02.03.2004"},  // leap year
      {27, 4, 2001, 7, "04.05.2001"},  {30, 1, 2001, 7, "06.02.2001"},
      {30, 4, 2001, 1, "01.05.2001"},  {24, 7, 2001, 7, "31.07.2001"},
      {10, 3, 2001, 7, "17.03.2001"},  {1, 1, 2001, 1, "02.01.2001"},
  };
  for (const Case& c : cases) {
    // Only the date changes; hour and minute stay at 9 and 5.
    SetClock(c.day, c.month, c.year);
    EXPECT_EQ(DateInDays(static_cast<int16_t>(c.days)), c.expected)
        << c.day << "." << c.month << "." << c.year << " + " << c.days;
  }
}

// The fixture clock reads 10.03.2001, so 7 days ahead is 17.03. Only a birthday written as
// "17.03.yyyy" matches: "16.03" is a day early, "17.3." has no leading zero, and an empty date
// never matches.
TEST_F(BirthdayTest, ReminderForTheCustomerBornThatDayOnly) {
  AddCustomer("Max", "Muster", "Hauptstr. 1", "17.03.1965");
  AddCustomer("Eva", "Early", "Nebenweg 2", "16.03.1970");
  AddCustomer("Ohne", "Null", "Weg 3", "17.3.1965");  // no leading zero: never matches
  AddCustomer("Leer", "Datum", "Weg 4", "");
  BirthdayReminders(7, "ANNA", customers);
  const auto all = ReadRecords<MessageRecord>(kFile);
  ASSERT_EQ(all.size(), 1u);
  const MessageRecord& m = all[0];
  EXPECT_EQ(m.sender, "Verkado");
  EXPECT_EQ(m.recipient, "ANNA");
  EXPECT_EQ(m.date, "10.03.2001");
  // The time is stored with a dot, "09.05", unlike the colon of the event log.
  EXPECT_EQ(m.time, "09.05");
  EXPECT_EQ(m.reserved, "");
  EXPECT_EQ(m.read, 0);
  EXPECT_EQ(m.deleted, 0);
  // The first line keeps its two trailing spaces.
  EXPECT_EQ(m.line1, "Geburtstag!  ");
  EXPECT_EQ(m.line2, "Max Muster");
  EXPECT_EQ(m.line3, "Hauptstr. 1");
  EXPECT_EQ(m.line4, "12345 Musterstadt");
  EXPECT_EQ(m.line5, "Kunde hat in 7 Tagen Geburtstag (17.03.1965)!");
}

TEST_F(BirthdayTest, OneReminderPerCustomerWhileItStaysInTheFile) {
  AddCustomer("Max", "Muster", "Hauptstr. 1", "17.03.1965");
  // Both customers share name and street, so the second finds the first one's reminder and gets
  // none.
  AddCustomer("Max", "Muster", "Hauptstr. 1", "17.03.1990");  // same name and street: one between them
  BirthdayReminders(7, "ANNA", customers);
  BirthdayReminders(7, "BERND", customers);  // a second login the same day
  ASSERT_EQ(ReadRecords<MessageRecord>(kFile).size(), 1u);

  // Once it is deleted, the next login on a matching day adds a new one.
  WriteRecords(kFile, std::vector<MessageRecord>{Message("ANNA", "something else")});
  BirthdayReminders(7, "BERND", customers);
  const auto all = ReadRecords<MessageRecord>(kFile);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].recipient, "BERND");
  EXPECT_EQ(all[1].line2, "Max Muster");
}

TEST_F(BirthdayTest, LastYearsReminderSuppressesThisYears) {
  // A reminder dated a year earlier with the same name and street still blocks this year's: the
  // date is not compared.
  MessageRecord old = Message("BERND", "Geburtstag!  ", 1, "Verkado");
  old.date = "10.03.2000";
  old.line2 = "Max Muster";
  old.line3 = "Hauptstr. 1";
  WriteRecords(kFile, std::vector<MessageRecord>{old});
  AddCustomer("Max", "Muster", "Hauptstr. 1", "17.03.1965");
  AddCustomer("Max", "Muster", "Ringstr. 9", "17.03.1971");  // another street: his own reminder
  BirthdayReminders(7, "Kein Benutzer", customers);
  const auto all = ReadRecords<MessageRecord>(kFile);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].line3, "Ringstr. 9");
  EXPECT_EQ(all[1].recipient, "Kein Benutzer");
}

// Neither an empty customer file nor a birthday one day off (18.03 against 17.03) creates the
// message file.
TEST_F(BirthdayTest, NoMatchOrNoCustomerLeavesTheMessageFileAlone) {
  BirthdayReminders(7, "ANNA", customers);
  EXPECT_FALSE(dos::FileExists(kFile));
  AddCustomer("Max", "Muster", "Hauptstr. 1", "18.03.1965");
  BirthdayReminders(7, "ANNA", customers);
  EXPECT_FALSE(dos::FileExists(kFile));
}

// One day after 10.03 is 11.03. The name line joins 20 and 20 characters with a space and is
// stored uncut at 41 characters; the second run must still match that stored reminder and add
// none.
TEST_F(BirthdayTest, LongestNamesAreFoundAgainOnTheNextRun) {
  AddCustomer(std::string(20, 'F'), std::string(20, 'L'), std::string(27, 'S'), "11.03.1999");
  BirthdayReminders(1, "ANNA", customers);
  const auto all = ReadRecords<MessageRecord>(kFile);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].line2, std::string(20, 'F') + " " + std::string(20, 'L'));
  EXPECT_EQ(all[0].line5, "Kunde hat in 1 Tagen Geburtstag (11.03.1999)!");
  // A second run finds it again even with the longest texts.
  BirthdayReminders(1, "ANNA", customers);
  EXPECT_EQ(ReadRecords<MessageRecord>(kFile).size(), 1u);
}

}  // namespace
}  // namespace verkado::newstest
