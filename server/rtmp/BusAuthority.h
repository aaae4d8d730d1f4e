#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "AMFVariant.h"

class ChairGrants;
class MeetingBus;

// The server's word on who may publish or delete which bus item, by the
// shared sender rules. It keeps the chair: the associatedUserID of the last
// accepted "ChairmanChange". A batch is judged item by item with the chair
// updated as it goes (a hand-over grants the new chairman's requests in the
// same batch), and is refused whole when one item is refused.
class BusAuthority {
 public:
  struct Sender {
    uint32_t id = 0;
    std::string webSession;  // linked at connect; empty for none
    bool onlyParticipant = false;
    // Whether the sender holds a right (ChairmanOrRight items); none when unset.
    std::function<bool(std::string_view right)> holdsRight;
    // The role the sender joined with (2 the audience; any other an attendee)
    // and whether it holds the data control: what the rights table reads.
    int userType = 0;
    bool holdsControl = false;
  };

  BusAuthority(std::string meetingId, ChairGrants* grants) : m_meetingId(std::move(meetingId)), m_grants(grants) {}

  uint32_t ChairmanId() const { return m_chairmanId; }

  // Who holds the data control, read from the kept "RequestControl" items as
  // the clients' request queues read them: a forced grant with status 1 (the
  // kept one is from or for the chairman; the latest wins); otherwise, while
  // the chairman does not run the meeting ("ChairmanMode" false or unset),
  // the earliest waiting request, which the clients granted first. 0: nobody.
  static uint32_t DataControlHolder(const MeetingBus& bus);
  void ClearChair() { m_chairmanId = 0; }

  // True when every record may be published; then the chair and the used
  // grant are taken over. `why` names the first refused item.
  bool AcceptPublish(const std::vector<AMFVariant>& items, const Sender& sender, const MeetingBus& bus, std::string& why);
  // The same for deletes; a record is judged by the kept item of its id.
  bool AcceptDelete(const std::vector<AMFVariant>& records, const Sender& sender, const MeetingBus& bus,
                    std::string& why) const;

 private:
  std::string m_meetingId;
  ChairGrants* m_grants;
  uint32_t m_chairmanId = 0;
};
