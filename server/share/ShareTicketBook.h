#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Tickets for share links. meetingd hands one out over RTMP to an admitted
// participant; the link presents it in its hello. A ticket binds the meeting,
// the participant, the role (host or viewer) and the host whose share it is
// for, works once, and lapses after 30 s, so a ticket that leaks (a log, a
// screen) is worth nothing to anybody else for long.
class ShareTicketBook {
 public:
  using Clock = std::chrono::steady_clock;

  struct Ticket {
    std::string meetingId;
    uint32_t userId = 0;
    uint8_t role = 0;  // ShareLinkHello::kRoleHost or kRoleViewer
    uint32_t hostId = 0;
    Clock::time_point expires;
  };

  static constexpr std::chrono::seconds kLifetime{30};
  // Live tickets at once; a participant asks for one per link it opens.
  static constexpr size_t kMaxOutstanding = 4096;
  // Live tickets of one participant: a link needs one, a client opens few.
  static constexpr size_t kMaxPerParticipant = 16;

  // A fresh ticket (32 hex digits of 128 random bits); empty when the book
  // holds kMaxOutstanding live tickets, or the participant kMaxPerParticipant.
  std::string Issue(const std::string& meetingId, uint32_t userId, uint8_t role, uint32_t hostId, Clock::time_point now);
  // The ticket, removed from the book; false for one unknown, used or lapsed.
  bool Redeem(const std::string& token, Clock::time_point now, Ticket* ticket);
  size_t Outstanding() const { return m_tickets.size(); }
  // Tickets die with their participant's presence.
  void DropParticipant(const std::string& meetingId, uint32_t userId);

 private:
  void DropLapsed(Clock::time_point now);
  size_t CountOf(const std::string& meetingId, uint32_t userId) const;

  std::map<std::string, Ticket> m_tickets;
};
