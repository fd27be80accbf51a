#pragma once

// Requests to the online profile and statistics service. Nothing is ever sent: the builders make
// the request text and hand it to HTTP::get, which only reports the (empty) reply indicator.
// A builder returns -1 and sends nothing when its values cannot make a safe request (no
// credential setting, CR or LF in a value, a request too long for its buffer).

extern int returned;
extern char* displayName;
extern char* userId;

int authUser(char* email, char* password);
int createEntitlement();
int setPlayerStats(char* user, int period, int kind, int value, char* stat);

namespace HTTP {
int get(int server, int port, char* request, int length);
int receivedData();
}  // namespace HTTP

// The text between the first '>' after key and the next '<'; a new text (delete[]) or null.
char* getValue(char* reply, char* key);
// Index of the first occurrence of find in text at or after from; -1 when text is null, from is
// outside text, or there is none; from itself when find is empty.
int my_indexOf(char* text, char* find, int from);
// A new NUL-terminated copy of text[begin, end) (delete[]).
char* my_substring(char* text, int begin, int end);

namespace net {
// Builds the three requests into a new buffer of `capacity` bytes (delete[]), or null when refused.
// Exposed for tests; `printable` leaves the credential out of the Authorization header.
char* buildLogInRequest(const char* email, const char* password);
char* buildEntitlementRequest();
char* buildStatsRequest(const char* user, int value, bool printable);
}  // namespace net
