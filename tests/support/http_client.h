// A raw HTTP exchange with a server on 127.0.0.1, for the tests of our
// own server: the request goes out byte for byte as given (so a test can
// send what browsers never do: "/../x", a broken escape, a body too large),
// the sending side is then closed, and the reply is read until the server
// closes the connection.
#pragma once

#include <map>
#include <string>

struct HttpReply {
    int status = 0;                              // 0 when no reply came
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

HttpReply HttpExchange(int port, const std::string& request);
