/*
 * Assembles the usage text as one string: fixed paragraphs, with the default host, the address
 * passed in and one row per key help line appended between them in reading order. Nothing is
 * printed or looked up here, so the caller must have resolved the address already.
 */
#include "player/app/help_text.h"

#include "player/channels/channel_list_setting.h"
#include "player/keys/key_table.h"

namespace player {

std::string HelpText(std::string_view address) {
  std::string text =
      "usage: velmora [--no-resume]\n"
      "       velmora --help | --version\n"
      "\n"
      "A borderless TV player: the channel list, a web page, on the right; the\n"
      "channel you click plays on the left, under the animated logo.\n"
      "\n"
      "The channel-list address; the first of these wins:\n"
      "  VELMORA_CHANNEL_LIST_URL=ADDRESS in the environment\n"
      "  url=ADDRESS in $XDG_CONFIG_HOME/velmora/velmora.conf\n"
      "      (XDG_CONFIG_HOME defaults to ~/.config)\n"
      "  http://HOST/tv/tree.asp, HOST from VELMORA_CHANNEL_LIST_HOST or host= in\n"
      "      that file (default ";
  // Taken from the constant, so the help follows when the default host changes.
  text += kDefaultChannelListHost;
  text +=
      ")\n"
      "This run would use: ";
  text += address;
  text +=
      "\n"
      "The channel watched last on that list plays again at start, unless\n"
      "--no-resume is given or resume=no is in velmora.conf.\n"
      "\n"
      "Keys (unless a text field of the page has the focus):\n";
  for (const KeyHelpLine& line : KeyHelpLines()) {
    // The keys in a column of their own, at least one space before what they do.
    constexpr size_t kKeysColumn = 22;
    text += "  ";
    text += line.keys;
    // Pads the keys to 22 characters: a 5-character entry gets 17 spaces, so its description
    // starts after 24 characters, counting the indent. The comparison also keeps the unsigned
    // subtraction from wrapping for entries longer than the column.
    text.append(line.keys.size() < kKeysColumn ? kKeysColumn - line.keys.size() : 1, ' ');
    text += line.does;
    text += '\n';
  }
  text +=
      "Double-click the picture for full screen. Drag the window by its skin; the\n"
      "two areas at the top right minimise it and end the program.\n"
      "\n"
      "The one file the program writes is $XDG_STATE_HOME/velmora/state (XDG_STATE_HOME\n"
      "defaults to ~/.local/state): the channel watched last and the favourites of\n"
      "each channel list, and the audio language chosen for each channel.\n";
  return text;
}

}  // namespace player
