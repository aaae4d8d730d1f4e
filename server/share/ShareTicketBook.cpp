/*
 * Issues random single-use tokens and keeps each with what it grants until it is redeemed, dropped
 * or swept. Lapsed entries stay in the map, and count as outstanding, until Issue meets a limit or
 * someone presents them. The caller passes the time in, so expiry depends on no hidden clock.
 */
#include "ShareTicketBook.h"

#include <QRandomGenerator>

std::string ShareTicketBook::Issue(const std::string& meetingId, uint32_t userId, uint8_t role, uint32_t hostId,
                                   Clock::time_point now) {
  // The sweep walks the whole map, so it runs only when a limit is reached; the second test then
  // counts live tickets alone.
  if (m_tickets.size() >= kMaxOutstanding || CountOf(meetingId, userId) >= kMaxPerParticipant) DropLapsed(now);
  if (m_tickets.size() >= kMaxOutstanding || CountOf(meetingId, userId) >= kMaxPerParticipant) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  do {
    token.clear();
    for (int word = 0; word < 4; ++word) {
      const uint32_t bits = QRandomGenerator::system()->generate();
      // Each 32-bit word gives eight digits, highest four bits first.
      for (int shift = 28; shift >= 0; shift -= 4) token.push_back(kHex[(bits >> shift) & 0xF]);
    }
  } while (m_tickets.count(token) != 0);
  m_tickets[token] = Ticket{meetingId, userId, role, hostId, now + kLifetime};
  return token;
}

bool ShareTicketBook::Redeem(const std::string& token, Clock::time_point now, Ticket* ticket) {
  auto it = m_tickets.find(token);
  if (it == m_tickets.end()) return false;
  const Ticket found = it->second;
  // Erased before the expiry test, so a lapsed ticket goes too.
  m_tickets.erase(it);
  if (now >= found.expires) return false;
  *ticket = found;
  return true;
}

void ShareTicketBook::DropLapsed(Clock::time_point now) {
  for (auto it = m_tickets.begin(); it != m_tickets.end();) {
    if (now >= it->second.expires)
      it = m_tickets.erase(it);
    else
      ++it;
  }
}

size_t ShareTicketBook::CountOf(const std::string& meetingId, uint32_t userId) const {
  size_t count = 0;
  for (const auto& [token, ticket] : m_tickets)
    if (ticket.userId == userId && ticket.meetingId == meetingId) ++count;
  return count;
}

void ShareTicketBook::DropParticipant(const std::string& meetingId, uint32_t userId) {
  for (auto it = m_tickets.begin(); it != m_tickets.end();) {
    if (it->second.meetingId == meetingId && it->second.userId == userId)
      it = m_tickets.erase(it);
    else
      ++it;
  }
}
