// The field lists of every record type, in file order: one description that
// the byte codecs and the data-file inspector both walk.
// A visitor offers operator()(name, field) for int16_t, int32_t, uint8_t,
// bool and double (Real48), and operator()(name, text, N) for string[N].
#pragma once
#include <cstddef>
#include <string_view>

#include "common/records.h"

namespace verkado {

template <class V> constexpr void Fields(ArticleRecord& r, V&& v) {
  v("number", r.number, 15);
  v("name", r.name, 30);
  v("vatRate", r.vatRate);
  v("price", r.price);
  v("stock", r.stock);
  v("supplierId", r.supplierId, 16);
  v("orderNumber", r.orderNumber, 20);
  v("ordered", r.ordered);
  v("purchasePrice", r.purchasePrice);
}

template <class V> constexpr void Fields(BasketRecord& r, V&& v) {
  v("name", r.name, 30);
  v("orderNumber", r.orderNumber, 20);
  v("unitPrice", r.unitPrice);
  v("vatRate", r.vatRate);
  v("quantity", r.quantity);
  v("lineTotal", r.lineTotal);
}

template <class V> constexpr void Fields(LegacyCashBookRecord& r, V&& v) {
  v("bookingNumber", r.bookingNumber, 13);
  v("amount", r.amount);
  v("vatRate", r.vatRate);
  v("quantity", r.quantity);
  v("text", r.text, 30);
  v("sign", r.sign, 20);
  v("date", r.date, 10);
  v("time", r.time, 5);
}

template <class V> constexpr void Fields(CashBookRecord& r, V&& v) {
  v("bookingNumber", r.bookingNumber, 13);
  v("amount", r.amount);
  v("vatRate", r.vatRate);
  v("quantity", r.quantity);
  v("text", r.text, 30);
  v("sign", r.sign, 20);
  v("date", r.date, 10);
  v("time", r.time, 5);
  v("receiptNumber", r.receiptNumber, 16);
}

template <class V> constexpr void Fields(UserRecord& r, V&& v) {
  v("number", r.number, 4);
  v("firstName", r.firstName, 20);
  v("name", r.name, 20);
  v("code", r.code, 10);
}

template <class V> constexpr void Fields(TimeRecord& r, V&& v) {
  v("userNumber", r.userNumber, 4);
  v("date", r.date, 10);
  v("loginTime", r.loginTime, 8);
  v("logoutTime", r.logoutTime, 8);
  v("workTime", r.workTime, 8);
  v("turnover", r.turnover, 255);
  v("salesCount", r.salesCount);
}

template <class V> constexpr void Fields(UserTurnoverRecord& r, V&& v) {
  v("date", r.date, 10);
  v("userNumber", r.userNumber, 4);
  v("turnover", r.turnover);
  v("salesCount", r.salesCount);
}

template <class V> constexpr void Fields(CustomerRecord& r, V&& v) {
  v("number", r.number);
  v("salutation", r.salutation, 5);
  v("firstName", r.firstName, 20);
  v("lastName", r.lastName, 20);
  v("street", r.street, 27);
  v("postcode", r.postcode, 5);
  v("city", r.city, 20);
  v("phone", r.phone, 20);
  v("fax", r.fax, 20);
  v("email", r.email, 25);
  v("birthday", r.birthday, 10);
  v("createdOn", r.createdOn, 10);
  v("lastPurchase", r.lastPurchase, 10);
  v("totalAmount", r.totalAmount);
  v("purchaseCount", r.purchaseCount);
  v("notes", r.notes, 50);
  v("discount", r.discount);
}

template <class V> constexpr void Fields(MessageRecord& r, V&& v) {
  v("sender", r.sender, 20);
  v("recipient", r.recipient, 20);
  v("date", r.date, 10);
  v("time", r.time, 5);
  v("reserved", r.reserved, 10);
  v("read", r.read);
  v("deleted", r.deleted);
  v("line1", r.line1, 70);
  v("line2", r.line2, 70);
  v("line3", r.line3, 70);
  v("line4", r.line4, 70);
  v("line5", r.line5, 70);
}

template <class V> constexpr void Fields(ReportLineRecord& r, V&& v) { v("text", r.text, 75); }

template <class V> constexpr void Fields(SupplierRecord& r, V&& v) {
  v("id", r.id, 16);
  v("company", r.company, 40);
  v("street", r.street, 35);
  v("poBox", r.poBox, 10);
  v("postcode", r.postcode, 7);
  v("city", r.city, 40);
  v("country", r.country, 3);
  v("phone", r.phone, 22);
  v("fax", r.fax, 22);
  v("email", r.email, 25);
  v("website", r.website, 25);
  v("contact", r.contact, 25);
  v("directDial", r.directDial, 17);
  v("remark", r.remark, 59);
  v("customerNumber", r.customerNumber, 15);
}

// ---- Layouts computed from the field lists ----

// Walks a field list adding up the bytes each field takes; stops counting at
// the field named `wanted`, if any.
struct FieldWalker {
  std::string_view wanted;
  size_t at = 0;
  bool found = false;
  constexpr void Take(const char* name, size_t size) {
    if (found) return;
    if (name == wanted) {
      found = true;
      return;
    }
    at += size;
  }
  constexpr void operator()(const char* name, const std::string&, size_t n) { Take(name, n + 1); }
  constexpr void operator()(const char* name, const int16_t&) { Take(name, 2); }
  constexpr void operator()(const char* name, const int32_t&) { Take(name, 4); }
  constexpr void operator()(const char* name, const uint8_t&) { Take(name, 1); }
  constexpr void operator()(const char* name, const bool&) { Take(name, 1); }
  constexpr void operator()(const char* name, const double&) { Take(name, 6); }
};

// A record whose fields are only named, never read: clang cannot make a
// std::string of libstdc++ at compile time, so no record is constructed.
template <class R> union Unmade {
  R record;
  char none;
  constexpr Unmade() : none() {}
  constexpr ~Unmade() {}
};

// The bytes a record of type R takes on disk.
template <class R> constexpr size_t LayoutSize() {
  Unmade<R> unmade;
  FieldWalker w;
  Fields(unmade.record, w);
  return w.at;
}

// Where the field `name` starts in a record of type R. A name that is not in
// the list does not compile where a constant is needed.
template <class R> constexpr size_t FieldOffset(std::string_view name) {
  Unmade<R> unmade;
  FieldWalker w{name};
  Fields(unmade.record, w);
  if (!w.found) throw "no such field";
  return w.at;
}

}  // namespace verkado
