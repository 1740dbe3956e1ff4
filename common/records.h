// The record layouts of the shared data files. Each struct holds the decoded
// values; Decode and Encode convert to and from the exact bytes on disk.
// Texts are code-page-437 bytes; money is double, stored as a 6-byte real.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace verkado {

// The one handle on a record file held open for the whole run (articles,
// basket, customers, suppliers, users, turnover), by file name; the
// process-state reset puts every such handle back closed. The reference
// stays valid for the whole run.
dos::RecordFile& HeldRecordFile(std::string_view name);
// Opens a held record file, or creates it empty when it cannot be opened
// (`mode` 0: the usual bits); `created` tells the caller to log it. false
// when neither works.
bool OpenOrCreateRecordFile(dos::RecordFile& file, std::string_view name, size_t recordSize,
                            bool& created, unsigned mode = 0);
// Closes a held record file when it is open.
void CloseHeldFile(dos::RecordFile& file);

using Bytes = std::span<const uint8_t>;

struct ArticleRecord {
  static constexpr size_t kSize = 102;
  std::string number;       // string[15]
  std::string name;         // string[30]
  int16_t vatRate = 0;
  double price = 0;
  int16_t stock = 0;
  std::string supplierId;   // string[16]
  std::string orderNumber;  // string[20]
  bool ordered = false;
  double purchasePrice = 0;
};

struct BasketRecord {
  static constexpr size_t kSize = 68;
  std::string name;         // string[30]
  std::string orderNumber;  // string[20]
  double unitPrice = 0;
  int16_t vatRate = 0;
  int16_t quantity = 0;
  double lineTotal = 0;
};

struct CashBookRecord {
  static constexpr size_t kSize = 110;
  std::string bookingNumber;  // string[13]
  double amount = 0;
  int16_t vatRate = 0;
  int16_t quantity = 0;
  std::string text;           // string[30]
  std::string sign;           // string[20]
  std::string date;           // string[10]
  std::string time;           // string[5]
  std::string receiptNumber;  // string[16]
};

// The older cash-book record ("CBASE.SDB"): a CashBookRecord without the
// receipt number.
struct LegacyCashBookRecord {
  static constexpr size_t kSize = 93;
  std::string bookingNumber;  // string[13]
  double amount = 0;
  int16_t vatRate = 0;
  int16_t quantity = 0;
  std::string text;           // string[30]
  std::string sign;           // string[20]
  std::string date;           // string[10]
  std::string time;           // string[5]
};

struct UserRecord {
  static constexpr size_t kSize = 58;
  std::string number;     // string[4]
  std::string firstName;  // string[20]
  std::string name;       // string[20]
  std::string code;       // string[10]
};

struct TimeRecord {
  static constexpr size_t kSize = 301;
  std::string userNumber;  // string[4]
  std::string date;        // string[10]
  std::string loginTime;   // string[8]
  std::string logoutTime;  // string[8]
  std::string workTime;    // string[8]
  std::string turnover;    // string[255]
  int16_t salesCount = 0;
};

struct UserTurnoverRecord {
  static constexpr size_t kSize = 24;
  std::string date;        // string[10]
  std::string userNumber;  // string[4]
  double turnover = 0;
  int16_t salesCount = 0;
};

struct CustomerRecord {
  static constexpr size_t kSize = 269;
  int32_t number = 0;
  std::string salutation;    // string[5]
  std::string firstName;     // string[20]
  std::string lastName;      // string[20]
  std::string street;        // string[27]
  std::string postcode;      // string[5]
  std::string city;          // string[20]
  std::string phone;         // string[20]
  std::string fax;           // string[20]
  std::string email;         // string[25]
  std::string birthday;      // string[10]
  std::string createdOn;     // string[10]
  std::string lastPurchase;  // string[10]
  double totalAmount = 0;
  int16_t purchaseCount = 0;
  std::string notes;         // string[50]
  int16_t discount = 0;
};

struct MessageRecord {
  static constexpr size_t kSize = 427;
  std::string sender;     // string[20]
  std::string recipient;  // string[20]
  std::string date;       // string[10]
  std::string time;       // string[5]
  std::string reserved;   // string[10]
  uint8_t read = 0;
  uint8_t deleted = 0;
  std::string line1, line2, line3, line4, line5;  // string[70] each
};

struct ReportLineRecord {
  static constexpr size_t kSize = 76;
  std::string text;  // string[75]
};

struct SupplierRecord {
  static constexpr size_t kSize = 376;
  std::string id;              // string[16]
  std::string company;         // string[40]
  std::string street;          // string[35]
  std::string poBox;           // string[10]
  std::string postcode;        // string[7]
  std::string city;            // string[40]
  std::string country;         // string[3]
  std::string phone;           // string[22]
  std::string fax;             // string[22]
  std::string email;           // string[25]
  std::string website;         // string[25]
  std::string contact;         // string[25]
  std::string directDial;      // string[17]
  std::string remark;          // string[59]
  std::string customerNumber;  // string[15]
};

// Decode reads exactly kSize bytes; Encode writes a record from scratch
// (bytes after a text's length are zero). A text longer than its field is
// cut; a real that the 6-byte format cannot hold throws std::range_error.
template <class R> R Decode(Bytes bytes);
template <class R> std::array<uint8_t, R::kSize> Encode(const R& record);

}  // namespace verkado
