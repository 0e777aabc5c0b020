<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Channels</title>
<style>
  html, body { margin: 0; padding: 0; background: #141b24; color: #c8d6e4;
               font: 13px/1.2 sans-serif; overflow-x: hidden; }
  h1 { margin: 0; height: 36px; line-height: 36px; padding: 0 10px; font-size: 14px;
       color: #7fdcff; background: #1d2733; border-bottom: 1px solid #2c3a4a; }
  ul { list-style: none; margin: 0; padding: 0; }
  li a { display: block; height: 28px; line-height: 28px; padding: 0 10px;
         color: #d8e4f0; text-decoration: none; border-bottom: 1px solid #1f2935;
         white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
  li a:hover { background: #24506a; color: #ffffff; }
  li a span { color: #6f8fa8; margin-right: 6px; }
  p { padding: 8px 10px; margin: 0; color: #6f8298; font-size: 11px; }
</style>
</head>
<body>
<h1>Channels</h1>
<ul>
  <li><a href="/clips/channel1.webm" target="_blank"><span>01</span>Test Card</a></li>
  <li><a href="/clips/channel2.webm" target="_blank"><span>02</span>Bouncing Ball</a></li>
  <li><a href="/clips/channel3.webm" target="_blank"><span>03</span>Rings</a></li>
  <li><a href="/clips/channel4.webm" target="_blank"><span>04</span>Pinwheel</a></li>
  <li><a href="/clips/live/live.m3u8" target="_blank"><span>05</span>Live: Orange Ball</a></li>
  <li><a href="/clips/channel6.mkv" target="_blank"><span>06</span>Two Languages</a></li>
</ul>
<p>Point at a channel and click it to watch it in the player.</p>
</body>
</html>
