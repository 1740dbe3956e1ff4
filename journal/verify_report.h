// The verifier's run over a shop directory: reads journal and cash book,
// checks them and writes its findings in German or English.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace verkado::journal {

// A printed daily report's anchor: the entry count and the first 16 hex
// digits of the chain's head at that close.
struct Anchor {
  int64_t seq = 0;
  std::string head;
};
// "SEQ:HEX16"; false when the text is not one.
bool ParseAnchor(const std::string& text, Anchor& out);

// The check of the shop directory (the current directory): 0 everything
// agrees, 1 a break or difference was found, 2 something could not be read.
int VerifyShop(bool english, const std::vector<Anchor>& anchors, std::ostream& out);

// The anchor line of a daily report for the journal as it is now.
std::string AnchorLine();

}  // namespace verkado::journal
