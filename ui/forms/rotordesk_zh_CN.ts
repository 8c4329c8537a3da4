<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AirframePanel</name>
    <message>
        <source>CW</source>
        <translation>顺时针</translation>
    </message>
    <message>
        <source>CCW</source>
        <translation>逆时针</translation>
    </message>
    <message>
        <source>Airframe 1: Quad X</source>
        <translation>机架 1：四旋翼X型</translation>
    </message>
    <message>
        <source>Quad X</source>
        <translation>四旋翼X型</translation>
    </message>
    <message>
        <source>Arrows show each propeller&apos;s direction of rotation; the top of the diagram is the front of the aircraft.</source>
        <translation>箭头表示各螺旋桨的旋转方向；图的上方为飞行器机头方向。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Airframe 2: Quad +</source>
        <translation>机架 2：四旋翼十字型</translation>
    </message>
    <message>
        <source>Quad +</source>
        <translation>四旋翼十字型</translation>
    </message>
    <message>
        <source>Airframe 3: Hexa X</source>
        <translation>机架 3：六旋翼X型</translation>
    </message>
    <message>
        <source>Hexa X</source>
        <translation>六旋翼X型</translation>
    </message>
    <message>
        <source>Airframe 4: Hexa +</source>
        <translation>机架 4：六旋翼十字型</translation>
    </message>
    <message>
        <source>Hexa +</source>
        <translation>六旋翼十字型</translation>
    </message>
    <message>
        <source>Airframe 5: Y6 coaxial</source>
        <translation>机架 5：Y6共轴六旋翼</translation>
    </message>
    <message>
        <source>Y6 coaxial</source>
        <translation>Y6共轴六旋翼</translation>
    </message>
    <message>
        <source>Airframe 6: X8 coaxial</source>
        <translation>机架 6：X8共轴八旋翼</translation>
    </message>
    <message>
        <source>X8 coaxial</source>
        <translation>X8共轴八旋翼</translation>
    </message>
    <message>
        <source>Airframe 7: Octo X</source>
        <translation>机架 7：八旋翼X型</translation>
    </message>
    <message>
        <source>Octo X</source>
        <translation>八旋翼X型</translation>
    </message>
    <message>
        <source>Airframe 8: Octo +</source>
        <translation>机架 8：八旋翼十字型</translation>
    </message>
    <message>
        <source>Octo +</source>
        <translation>八旋翼十字型</translation>
    </message>
    <message>
        <source>Quad X diagram</source>
        <translation>四旋翼X型示意图</translation>
    </message>
    <message>
        <source>Quad + diagram</source>
        <translation>四旋翼十字型示意图</translation>
    </message>
    <message>
        <source>Hexa X diagram</source>
        <translation>六旋翼X型示意图</translation>
    </message>
    <message>
        <source>Hexa + diagram</source>
        <translation>六旋翼十字型示意图</translation>
    </message>
    <message>
        <source>Y6 coaxial diagram</source>
        <translation>Y6共轴六旋翼示意图</translation>
    </message>
    <message>
        <source>X8 coaxial diagram</source>
        <translation>X8共轴八旋翼示意图</translation>
    </message>
    <message>
        <source>Octo X diagram</source>
        <translation>八旋翼X型示意图</translation>
    </message>
    <message>
        <source>Octo + diagram</source>
        <translation>八旋翼十字型示意图</translation>
    </message>
</context>
<context>
    <name>HistoryPanel</name>
    <message>
        <source>Configuration history</source>
        <translation>参数历史记录</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>条目</translation>
    </message>
    <message>
        <source>Aircraft</source>
        <translation>飞行器</translation>
    </message>
    <message>
        <source>Lists only the entries of this aircraft</source>
        <translation>只列出该飞行器的条目</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Lists only the entries of this kind</source>
        <translation>只列出该类型的条目</translation>
    </message>
    <message>
        <source>Entries listed</source>
        <translation>列出的条目</translation>
    </message>
    <message>
        <source>Choose one entry to see its values, or a second one with Ctrl to compare them</source>
        <translation>选择一个条目查看其参数，按住 Ctrl 再选一个可进行比较</translation>
    </message>
    <message>
        <source>What the values show</source>
        <translation>参数表的内容</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Load into pages</source>
        <translation>载入到页面</translation>
    </message>
    <message>
        <source>Shows the entry&apos;s values on the pages; nothing is sent until you write</source>
        <translation>将该条目的参数显示在页面上；写入之前不会发送给飞控</translation>
    </message>
    <message>
        <source>Save as settings file…</source>
        <translation>另存为数据文件…</translation>
    </message>
    <message>
        <source>Saves the entry as a settings file</source>
        <translation>将该条目保存为数据文件</translation>
    </message>
    <message>
        <source>Save as text…</source>
        <translation>另存为文本…</translation>
    </message>
    <message>
        <source>Saves the entry as a text of settings, one line per value, to read, compare and keep</source>
        <translation>将该条目保存为参数文本，每行一个参数，便于阅读、比较和保存</translation>
    </message>
    <message>
        <source>Load text…</source>
        <translation>载入文本…</translation>
    </message>
    <message>
        <source>Loads a text of settings onto the pages; nothing is sent until you write</source>
        <translation>将参数文本载入到页面；写入之前不会发送给飞控</translation>
    </message>
    <message>
        <source>Label…</source>
        <translation>标签…</translation>
    </message>
    <message>
        <source>Gives the entry a label of your own</source>
        <translation>为该条目添加自己的标签</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Deletes the entry from the history, after asking</source>
        <translation>确认后从历史记录中删除该条目</translation>
    </message>
    <message>
        <source>Name this aircraft…</source>
        <translation>命名此飞行器…</translation>
    </message>
    <message>
        <source>Gives the entry&apos;s aircraft a name, shown wherever its entries are</source>
        <translation>为该条目的飞行器命名，其所有条目都会显示该名称</translation>
    </message>
    <message>
        <source>Link journal</source>
        <translation>通信日志</translation>
    </message>
    <message>
        <source>Every command sent to the controller and every acknowledgement, newest first</source>
        <translation>发送给飞控的每条命令和每个确认，最新的在前</translation>
    </message>
    <message>
        <source>Where the history is kept</source>
        <translation>历史记录的保存位置</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>MainPanel</name>
    <message>
        <source>Monitor</source>
        <translation>监控</translation>
    </message>
    <message>
        <source>Readouts</source>
        <translation>读数</translation>
    </message>
    <message>
        <source>Readout 1</source>
        <translation>读数 1</translation>
    </message>
    <message>
        <source>Readout 2</source>
        <translation>读数 2</translation>
    </message>
    <message>
        <source>Readout 3</source>
        <translation>读数 3</translation>
    </message>
    <message>
        <source>Readout 4</source>
        <translation>读数 4</translation>
    </message>
    <message>
        <source>Readout 5</source>
        <translation>读数 5</translation>
    </message>
    <message>
        <source>Readout 6</source>
        <translation>读数 6</translation>
    </message>
    <message>
        <source>Readout 7</source>
        <translation>读数 7</translation>
    </message>
    <message>
        <source>Readout 8</source>
        <translation>读数 8</translation>
    </message>
    <message>
        <source>Readout 9</source>
        <translation>读数 9</translation>
    </message>
    <message>
        <source>Sticks</source>
        <translation>摇杆</translation>
    </message>
    <message>
        <source>Stick 1</source>
        <translation>摇杆 1</translation>
    </message>
    <message>
        <source>Reverse channel 1</source>
        <translation>通道 1 反向</translation>
    </message>
    <message>
        <source>Stick 2</source>
        <translation>摇杆 2</translation>
    </message>
    <message>
        <source>Reverse channel 2</source>
        <translation>通道 2 反向</translation>
    </message>
    <message>
        <source>Stick 3</source>
        <translation>摇杆 3</translation>
    </message>
    <message>
        <source>Reverse channel 3</source>
        <translation>通道 3 反向</translation>
    </message>
    <message>
        <source>Stick 4</source>
        <translation>摇杆 4</translation>
    </message>
    <message>
        <source>Reverse channel 4</source>
        <translation>通道 4 反向</translation>
    </message>
    <message>
        <source>Further values</source>
        <translation>其他数值</translation>
    </message>
    <message>
        <source>Value 1</source>
        <translation>数值 1</translation>
    </message>
    <message>
        <source>Value 2</source>
        <translation>数值 2</translation>
    </message>
    <message>
        <source>Value 3</source>
        <translation>数值 3</translation>
    </message>
    <message>
        <source>Value 4</source>
        <translation>数值 4</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>校准</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Calibrating / locked</source>
        <translation>校准中 / 未解锁</translation>
    </message>
    <message>
        <source>Compass</source>
        <translation>罗盘校准</translation>
    </message>
    <message>
        <source>Stick range</source>
        <translation>行程校准</translation>
    </message>
    <message>
        <source>Stick centre</source>
        <translation>中点校准</translation>
    </message>
    <message>
        <source>Channel reverse</source>
        <translation>正反舵校准</translation>
    </message>
    <message>
        <source>Large Range Moving Stick</source>
        <translation>请大范围拨动遥杆</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>等级指示</translation>
    </message>
    <message>
        <source>Status flags</source>
        <translation>状态标志</translation>
    </message>
    <message>
        <source>Flag 0</source>
        <translation>标志 0</translation>
    </message>
    <message>
        <source>Flag 1</source>
        <translation>标志 1</translation>
    </message>
    <message>
        <source>Flag 2</source>
        <translation>标志 2</translation>
    </message>
    <message>
        <source>Flag 3</source>
        <translation>标志 3</translation>
    </message>
    <message>
        <source>Flag 4</source>
        <translation>标志 4</translation>
    </message>
    <message>
        <source>Flag 5</source>
        <translation>标志 5</translation>
    </message>
    <message>
        <source>Flag 6</source>
        <translation>标志 6</translation>
    </message>
    <message>
        <source>Flag 8</source>
        <translation>标志 8</translation>
    </message>
    <message>
        <source>Flag 9</source>
        <translation>标志 9</translation>
    </message>
    <message>
        <source>Flag 11</source>
        <translation>标志 11</translation>
    </message>
    <message>
        <source>Basic settings</source>
        <translation>基本设置</translation>
    </message>
    <message>
        <source>Airframe</source>
        <translation>机架类型</translation>
    </message>
    <message>
        <source>Quad X</source>
        <translation>四旋翼X型</translation>
    </message>
    <message>
        <source>Quad +</source>
        <translation>四旋翼十字型</translation>
    </message>
    <message>
        <source>Hexa X</source>
        <translation>六旋翼X型</translation>
    </message>
    <message>
        <source>Hexa +</source>
        <translation>六旋翼十字型</translation>
    </message>
    <message>
        <source>Y6 coaxial</source>
        <translation>Y6共轴六旋翼</translation>
    </message>
    <message>
        <source>X8 coaxial</source>
        <translation>X8共轴八旋翼</translation>
    </message>
    <message>
        <source>Octo X</source>
        <translation>八旋翼X型</translation>
    </message>
    <message>
        <source>Octo +</source>
        <translation>八旋翼十字型</translation>
    </message>
    <message>
        <source>Receiver</source>
        <translation>接收机</translation>
    </message>
    <message>
        <source>Receiver type 1</source>
        <translation>接收机类型 1</translation>
    </message>
    <message>
        <source>Receiver type 2</source>
        <translation>接收机类型 2</translation>
    </message>
    <message>
        <source>Receiver type 3</source>
        <translation>接收机类型 3</translation>
    </message>
    <message>
        <source>Receiver type 4</source>
        <translation>接收机类型 4</translation>
    </message>
    <message>
        <source>Failsafe</source>
        <translation>失控保护</translation>
    </message>
    <message>
        <source>Failsafe mode 1</source>
        <translation>失控保护模式 1</translation>
    </message>
    <message>
        <source>Failsafe mode 2</source>
        <translation>失控保护模式 2</translation>
    </message>
    <message>
        <source>Failsafe mode 3</source>
        <translation>失控保护模式 3</translation>
    </message>
    <message>
        <source>Failsafe mode 4</source>
        <translation>失控保护模式 4</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>电池</translation>
    </message>
    <message>
        <source>Battery type</source>
        <translation>电池类型</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>请选择…</translation>
    </message>
    <message>
        <source>2S LiPo (7.0–8.7 V)</source>
        <translation>2S 锂电池（7.0–8.7 V）</translation>
    </message>
    <message>
        <source>3S LiPo (10.0–12.6 V)</source>
        <translation>3S 锂电池（10.0–12.6 V）</translation>
    </message>
    <message>
        <source>4S LiPo (14.0–17.1 V)</source>
        <translation>4S 锂电池（14.0–17.1 V）</translation>
    </message>
    <message>
        <source>5S LiPo (17.5–21.3 V)</source>
        <translation>5S 锂电池（17.5–21.3 V）</translation>
    </message>
    <message>
        <source>6S LiPo (21.4–25.5 V)</source>
        <translation>6S 锂电池（21.4–25.5 V）</translation>
    </message>
    <message>
        <source>Low-battery warning</source>
        <translation>低电压报警</translation>
    </message>
    <message>
        <source>Auto-landing voltage</source>
        <translation>自动降落电压</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设定值</translation>
    </message>
    <message>
        <source>Gains</source>
        <translation>感度</translation>
    </message>
    <message>
        <source>Control gains</source>
        <translation>控制感度</translation>
    </message>
    <message>
        <source>Attitude gain</source>
        <translation>姿态感度</translation>
    </message>
    <message>
        <source>Height gain</source>
        <translation>高度感度</translation>
    </message>
    <message>
        <source>GPS gain</source>
        <translation>GPS感度</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Horizontal velocity</source>
        <translation>水平速度</translation>
    </message>
    <message>
        <source>Vertical velocity</source>
        <translation>垂直速度</translation>
    </message>
    <message>
        <source>Gimbal</source>
        <translation>云台</translation>
    </message>
    <message>
        <source>Gimbal roll</source>
        <translation>云台横滚</translation>
    </message>
    <message>
        <source>Gimbal pitch</source>
        <translation>云台俯仰</translation>
    </message>
    <message>
        <source>Further settings</source>
        <translation>其他设定</translation>
    </message>
    <message>
        <source>Setting A</source>
        <translation>设定值 A</translation>
    </message>
    <message>
        <source>Setting B</source>
        <translation>设定值 B</translation>
    </message>
    <message>
        <source>Read-only values</source>
        <translation>只读数值</translation>
    </message>
    <message>
        <source>Controller value 1</source>
        <translation>飞控数值 1</translation>
    </message>
    <message>
        <source>Controller value 2</source>
        <translation>飞控数值 2</translation>
    </message>
    <message>
        <source>Controller value 3</source>
        <translation>飞控数值 3</translation>
    </message>
    <message>
        <source>Controller value 4</source>
        <translation>飞控数值 4</translation>
    </message>
    <message>
        <source>Sensor check</source>
        <translation>传感器检测</translation>
    </message>
    <message>
        <source>The sensor check shows the live sensor and GPS readings of the controller in place of the configuration pages. Connect the controller first; &quot;Leave sensor check&quot; brings the configuration pages back.</source>
        <translation>传感器检测将在配置页面的位置显示飞控的实时传感器数据和GPS数据。请先连接飞控；点击“退出传感器检测”返回配置页面。</translation>
    </message>
    <message>
        <source>Start sensor check</source>
        <translation>开始传感器检测</translation>
    </message>
    <message>
        <source>Sensor values</source>
        <translation>传感器数值</translation>
    </message>
    <message>
        <source>Sensor value 1</source>
        <translation>传感器数值 1</translation>
    </message>
    <message>
        <source>Sensor value 2</source>
        <translation>传感器数值 2</translation>
    </message>
    <message>
        <source>Sensor value 3</source>
        <translation>传感器数值 3</translation>
    </message>
    <message>
        <source>Sensor value 4</source>
        <translation>传感器数值 4</translation>
    </message>
    <message>
        <source>Sensor value 5</source>
        <translation>传感器数值 5</translation>
    </message>
    <message>
        <source>Sensor value 6</source>
        <translation>传感器数值 6</translation>
    </message>
    <message>
        <source>Sensor value 7</source>
        <translation>传感器数值 7</translation>
    </message>
    <message>
        <source>Sensor value 8</source>
        <translation>传感器数值 8</translation>
    </message>
    <message>
        <source>Sensor value 9</source>
        <translation>传感器数值 9</translation>
    </message>
    <message>
        <source>Sensor value 10</source>
        <translation>传感器数值 10</translation>
    </message>
    <message>
        <source>Sensor value 11</source>
        <translation>传感器数值 11</translation>
    </message>
    <message>
        <source>Sensor value 12</source>
        <translation>传感器数值 12</translation>
    </message>
    <message>
        <source>Sensor value 13</source>
        <translation>传感器数值 13</translation>
    </message>
    <message>
        <source>Sensor value 14</source>
        <translation>传感器数值 14</translation>
    </message>
    <message>
        <source>Sensor value 15</source>
        <translation>传感器数值 15</translation>
    </message>
    <message>
        <source>Sensor value 16</source>
        <translation>传感器数值 16</translation>
    </message>
    <message>
        <source>GPS</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>Position coordinate 1 (°)</source>
        <translation>位置坐标 1（°）</translation>
    </message>
    <message>
        <source>Position coordinate 2 (°)</source>
        <translation>位置坐标 2（°）</translation>
    </message>
    <message>
        <source>GPS time of week (ms)</source>
        <translation>GPS 周内时间（毫秒）</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>GPS value 1</source>
        <translation>GPS 数值 1</translation>
    </message>
    <message>
        <source>GPS value 2</source>
        <translation>GPS 数值 2</translation>
    </message>
    <message>
        <source>GPS value 3</source>
        <translation>GPS 数值 3</translation>
    </message>
    <message>
        <source>GPS value 4</source>
        <translation>GPS 数值 4</translation>
    </message>
    <message>
        <source>GPS value 5</source>
        <translation>GPS 数值 5</translation>
    </message>
    <message>
        <source>GPS value 6</source>
        <translation>GPS 数值 6</translation>
    </message>
    <message>
        <source>GPS value 7</source>
        <translation>GPS 数值 7</translation>
    </message>
    <message>
        <source>Leave sensor check</source>
        <translation>退出传感器检测</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>飞控</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Receiving</source>
        <translation>数据接收</translation>
    </message>
    <message>
        <source>Link statistics</source>
        <translation>链路统计</translation>
    </message>
    <message>
        <source>Restart controller</source>
        <translation>重启飞控</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>读取参数</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写入参数</translation>
    </message>
    <message>
        <source>Load file…</source>
        <translation>载入文件…</translation>
    </message>
    <message>
        <source>Save file…</source>
        <translation>保存文件…</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>校验参数</translation>
    </message>
    <message>
        <source>Compare the controller&apos;s settings with the pages without changing them</source>
        <translation>比较飞控参数与页面参数，不做任何修改</translation>
    </message>
    <message>
        <source>Difference from the controller</source>
        <translation>与飞控的差异</translation>
    </message>
    <message>
        <source>Controller settings not read yet</source>
        <translation>尚未读取飞控参数</translation>
    </message>
    <message>
        <source>Waiting command</source>
        <translation>等待发送的命令</translation>
    </message>
    <message>
        <source>Cancel waiting command</source>
        <translation>取消等待的命令</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Level lamp 1</source>
        <translation>等级指示灯 1</translation>
    </message>
    <message>
        <source>Level lamp 2</source>
        <translation>等级指示灯 2</translation>
    </message>
    <message>
        <source>Level lamp 3</source>
        <translation>等级指示灯 3</translation>
    </message>
    <message>
        <source>Level lamp 4</source>
        <translation>等级指示灯 4</translation>
    </message>
    <message>
        <source>Level lamp 5</source>
        <translation>等级指示灯 5</translation>
    </message>
    <message>
        <source>Level lamp 6</source>
        <translation>等级指示灯 6</translation>
    </message>
    <message>
        <source>Level lamp 7</source>
        <translation>等级指示灯 7</translation>
    </message>
    <message>
        <source>Level lamp 8</source>
        <translation>等级指示灯 8</translation>
    </message>
    <message>
        <source>Level lamp 9</source>
        <translation>等级指示灯 9</translation>
    </message>
    <message>
        <source>Level lamp 10</source>
        <translation>等级指示灯 10</translation>
    </message>
    <message>
        <source>Level lamp 11</source>
        <translation>等级指示灯 11</translation>
    </message>
    <message>
        <source>Level lamp 12</source>
        <translation>等级指示灯 12</translation>
    </message>
    <message>
        <source>Level lamp 13</source>
        <translation>等级指示灯 13</translation>
    </message>
    <message>
        <source>Level lamp 14</source>
        <translation>等级指示灯 14</translation>
    </message>
    <message>
        <source>Level lamp 15</source>
        <translation>等级指示灯 15</translation>
    </message>
    <message>
        <source>Level lamp 16</source>
        <translation>等级指示灯 16</translation>
    </message>
    <message>
        <source>Level lamp 17</source>
        <translation>等级指示灯 17</translation>
    </message>
    <message>
        <source>Level lamp 18</source>
        <translation>等级指示灯 18</translation>
    </message>
    <message>
        <source>Quad X diagram</source>
        <translation>四旋翼X型示意图</translation>
    </message>
    <message>
        <source>Quad + diagram</source>
        <translation>四旋翼十字型示意图</translation>
    </message>
    <message>
        <source>Hexa X diagram</source>
        <translation>六旋翼X型示意图</translation>
    </message>
    <message>
        <source>Hexa + diagram</source>
        <translation>六旋翼十字型示意图</translation>
    </message>
    <message>
        <source>Y6 coaxial diagram</source>
        <translation>Y6共轴六旋翼示意图</translation>
    </message>
    <message>
        <source>X8 coaxial diagram</source>
        <translation>X8共轴八旋翼示意图</translation>
    </message>
    <message>
        <source>Octo X diagram</source>
        <translation>八旋翼X型示意图</translation>
    </message>
    <message>
        <source>Octo + diagram</source>
        <translation>八旋翼十字型示意图</translation>
    </message>
    <message>
        <source>Live chart</source>
        <translation>实时曲线</translation>
    </message>
    <message>
        <source>Span</source>
        <translation>时间跨度</translation>
    </message>
    <message>
        <source>5 s</source>
        <translation>5 秒</translation>
    </message>
    <message>
        <source>10 s</source>
        <translation>10 秒</translation>
    </message>
    <message>
        <source>30 s</source>
        <translation>30 秒</translation>
    </message>
    <message>
        <source>60 s</source>
        <translation>60 秒</translation>
    </message>
    <message>
        <source>Value axis</source>
        <translation>纵轴</translation>
    </message>
    <message>
        <source>Fit to data</source>
        <translation>随数据缩放</translation>
    </message>
    <message>
        <source>Fixed range</source>
        <translation>固定范围</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>Value axis from</source>
        <translation>纵轴下限</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>Value axis to</source>
        <translation>纵轴上限</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>记录状态</translation>
    </message>
    <message>
        <source>Range: %1 to %2</source>
        <translation>范围：%1 至 %2</translation>
    </message>
    <message>
        <source>%1 is below the minimum %2</source>
        <translation>%1 低于最小值 %2</translation>
    </message>
    <message>
        <source>%1 is above the maximum %2</source>
        <translation>%1 高于最大值 %2</translation>
    </message>
    <message>
        <source>Reverses this channel: sent with the channel reverse calibration; while checked the monitor shows the stick reversed</source>
        <translation>反转此通道：随正反舵校准发送；勾选时监控页显示反转后的摇杆值</translation>
    </message>
    <message>
        <source>Calibration state</source>
        <translation>校准状态</translation>
    </message>
    <message>
        <source>Whether the calibration named beside it is running or finished</source>
        <translation>旁边所示的校准正在进行还是已经完成</translation>
    </message>
    <message>
        <source>Compass calibration: once it runs, rotate the aircraft slowly through every axis</source>
        <translation>罗盘校准：开始后，请缓慢地绕每个轴旋转飞行器</translation>
    </message>
    <message>
        <source>Stick range calibration: move both sticks to the ends of their travel, then follow the prompt</source>
        <translation>行程校准：把两个摇杆拨到行程的尽头，然后按提示操作</translation>
    </message>
    <message>
        <source>Stick centre calibration: leave both sticks at their centre</source>
        <translation>中点校准：让两个摇杆停在中点</translation>
    </message>
    <message>
        <source>Channel reverse calibration: check the channels to reverse first; they are sent with it</source>
        <translation>正反舵校准：先勾选要反转的通道，它们随校准一起发送</translation>
    </message>
    <message>
        <source>Calibration instruction</source>
        <translation>校准说明</translation>
    </message>
    <message>
        <source>Double-click, or press Enter or Space, for a larger diagram</source>
        <translation>双击或按回车键、空格键查看大图</translation>
    </message>
    <message>
        <source>Airframe type written to the controller with the configuration</source>
        <translation>随配置写入飞控的机架类型</translation>
    </message>
    <message>
        <source>Receiver type written to the controller with the configuration</source>
        <translation>随配置写入飞控的接收机类型</translation>
    </message>
    <message>
        <source>Failsafe mode written to the controller with the configuration</source>
        <translation>随配置写入飞控的失控保护模式</translation>
    </message>
    <message>
        <source>Battery type: sets the voltage range and the default warning and landing voltages</source>
        <translation>电池类型：设定电压范围以及默认的报警电压和降落电压</translation>
    </message>
    <message>
        <source>%1 is below the minimum %2 for this battery type</source>
        <translation>%1 低于此电池类型的最低值 %2</translation>
    </message>
    <message>
        <source>%1 is above the maximum %2 for this battery type</source>
        <translation>%1 高于此电池类型的最高值 %2</translation>
    </message>
    <message>
        <source>Battery voltage at which the controller warns of a low battery, in volts</source>
        <translation>飞控发出低电压报警时的电池电压，单位为伏</translation>
    </message>
    <message>
        <source>Battery voltage at which the controller lands the aircraft by itself, in volts</source>
        <translation>飞控自动降落时的电池电压，单位为伏</translation>
    </message>
    <message>
        <source>Further controller setting, a whole number written with the configuration</source>
        <translation>其他飞控设定值，整数，随配置写入</translation>
    </message>
    <message>
        <source>Attitude control gain, in steps of 0.01</source>
        <translation>姿态控制感度，步长 0.01</translation>
    </message>
    <message>
        <source>Height control gain, in steps of 0.01</source>
        <translation>高度控制感度，步长 0.01</translation>
    </message>
    <message>
        <source>GPS position control gain, in steps of 0.01</source>
        <translation>GPS 定位控制感度，步长 0.01</translation>
    </message>
    <message>
        <source>Horizontal velocity limit, in steps of 0.1</source>
        <translation>水平速度限制，步长 0.1</translation>
    </message>
    <message>
        <source>Vertical velocity limit, in steps of 0.1</source>
        <translation>垂直速度限制，步长 0.1</translation>
    </message>
    <message>
        <source>Gimbal roll gain, in steps of 0.01</source>
        <translation>云台横滚感度，步长 0.01</translation>
    </message>
    <message>
        <source>Gimbal pitch gain, in steps of 0.01</source>
        <translation>云台俯仰感度，步长 0.01</translation>
    </message>
    <message>
        <source>Further controller setting A, a whole number written with the configuration</source>
        <translation>其他飞控设定值 A，整数，随配置写入</translation>
    </message>
    <message>
        <source>Further controller setting B, a whole number written with the configuration</source>
        <translation>其他飞控设定值 B，整数，随配置写入</translation>
    </message>
    <message>
        <source>Day (UTC+8)</source>
        <translation>天 (UTC+8)</translation>
    </message>
    <message>
        <source>Hour (UTC+8)</source>
        <translation>小时 (UTC+8)</translation>
    </message>
    <message>
        <source>Opens or closes the USB link to the controller</source>
        <translation>打开或关闭与飞控的 USB 连接</translation>
    </message>
    <message>
        <source>Shows the factory configuration on the pages and writes it to the controller</source>
        <translation>在页面上显示出厂配置并写入飞控</translation>
    </message>
    <message>
        <source>Restore factory settings</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Language of the interface; switching closes the link to the controller</source>
        <translation>界面语言；切换时断开与飞控的连接</translation>
    </message>
    <message>
        <source>Sends the held command to the controller now connected</source>
        <translation>把暂停的命令发送给当前连接的飞控</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Other airframe</source>
        <translation>其他机型</translation>
    </message>
    <message>
        <source>Other receiver</source>
        <translation>其他接收机</translation>
    </message>
    <message>
        <source>Other failsafe</source>
        <translation>其他失控保护</translation>
    </message>
    <message>
        <source>Voltage check</source>
        <translation>电压检查</translation>
    </message>
    <message>
        <source>Channel reverse last sent</source>
        <translation>上次发送的正反舵校准</translation>
    </message>
    <message>
        <source>History…</source>
        <translation>历史记录…</translation>
    </message>
    <message>
        <source>Every configuration the controller had, was sent or was loaded, to compare and restore</source>
        <translation>飞控曾有、曾发送或曾载入的每一组参数，可比较和恢复</translation>
    </message>
</context>
</TS>
