#include "player/app/help_text.h"

#include "player/channels/channel_list_setting.h"

namespace player {

std::string HelpText(std::string_view address) {
  std::string text =
      "usage: velmora\n"
      "       velmora --help | --version\n"
      "\n"
      "A borderless TV player: the channel list, a web page, on the right; the\n"
      "channel you click plays on the left, under the animated logo.\n"
      "\n"
      "Setting (the only one): the channel-list address; the first of these wins:\n"
      "  VELMORA_CHANNEL_LIST_URL=ADDRESS in the environment\n"
      "  url=ADDRESS in $XDG_CONFIG_HOME/velmora/velmora.conf\n"
      "      (XDG_CONFIG_HOME defaults to ~/.config)\n"
      "  http://HOST/tv/tree.asp, HOST from VELMORA_CHANNEL_LIST_HOST or host= in\n"
      "      that file (default ";
  text += kDefaultChannelListHost;
  text +=
      ")\n"
      "This run would use: ";
  text += address;
  text +=
      "\n"
      "\n"
      "Keys (unless a text field of the page has the focus):\n"
      "  Space                 play / pause\n"
      "  F or Enter            full screen\n"
      "  Escape                leave full screen\n"
      "  M                     mute\n"
      "  Up / Down             volume\n"
      "  Left / Right          seek 10 s back / forward\n"
      "  Alt+Left, Backspace   back in the channel list\n"
      "  F5                    reload the channel list\n"
      "Double-click the picture for full screen. Drag the window by its skin; the\n"
      "two areas at the top right minimise it and end the program.\n"
      "\n"
      "The program writes nothing to disk: no settings, no cache, no history.\n";
  return text;
}

}  // namespace player
